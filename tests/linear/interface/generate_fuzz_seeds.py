#!/usr/bin/env python3
"""Writes one seed of the Decode_L_Bits fuzz target per symbology selection.

A seed is the option record (21 little-endian integers), the image width and
height (16 bits each) and the pixels. The pixels are a single row of the
symbol drawn from `zint --dump`; the fuzz target repeats them to fill the
image, so every row is the same and the bars run the image's full height.
Seeds of the single-line strategies (option field 20 = 1, 2) are written too.

Usage: generate_fuzz_seeds.py [OUTPUT_DIRECTORY]   (default: fuzz_seeds beside this file)
"""
import os
import struct
import subprocess
import sys

DEFAULTS = [1, -1, 0, 1, 0, 0, -1, 0, 2, 0, 2, 8, 0, 0, -1, -1, -1, -1, 65, 3, 0]
SYMBOLOGY_FIELD = 1
PHARMACODE_OPTION_FIELD = 9
STRATEGY_FIELD = 20
MODULE = 3          # pixels per module
QUIET_ZONE = 12     # modules on each side
HEIGHT = 24
DARK, LIGHT = 30, 220

# (seed name, zint symbology, data, option field 1, further option fields)
SEEDS = [
    ("sel_code128", "CODE128", "Fuzz 128", 1, {}),
    ("sel_code39", "CODE39", "FUZZ-39", 2, {}),
    ("sel_codabar", "CODABAR", "A12345B", 3, {}),
    ("sel_interleaved", "C25INTER", "12345670", 4, {}),
    ("sel_ean13", "EANX", "590123412345", 5, {}),
    ("sel_ean8", "EANX", "9638507", 6, {}),
    ("sel_upce", "UPCE", "123456", 7, {}),
    ("sel_pharmacode", "PHARMA", "1234", 10, {PHARMACODE_OPTION_FIELD: 4}),
    ("sel_code93", "CODE93", "Fuzz93", 16, {}),
    ("sel_ean13_addon", "EANX", "590123412345+52495", 0x400000, {}),
    ("sel_upce_addon", "UPCE", "123456+07", 0x800000, {}),
    ("sel_default_mask", "CODE128", "mask", 0x1C0FE00, {}),
    ("strategy_a_code39", "CODE39", "LINE A", -1, {STRATEGY_FIELD: 1}),
    ("strategy_b_ean13", "EANX", "590123412345+12", -1, {STRATEGY_FIELD: 2}),
]


def modules(symbology, data):
    dump = subprocess.run(["zint", "-b", symbology, "-d", data, "--dump"], check=True,
                          capture_output=True, text=True).stdout.split()
    return "".join(format(int(nibbles, 16), "0%db" % (4 * len(nibbles))) for nibbles in dump)


def seed(symbology, data, selection, fields):
    options = list(DEFAULTS)
    options[SYMBOLOGY_FIELD] = selection
    for field, value in fields.items():
        options[field] = value
    row = "0" * QUIET_ZONE + modules(symbology, data) + "0" * QUIET_ZONE
    pixels = bytes(DARK if bit == "1" else LIGHT for bit in row for _ in range(MODULE))
    return struct.pack("<21i", *options) + struct.pack("<HH", len(pixels), HEIGHT) + pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_seeds")
    os.makedirs(out, exist_ok=True)
    for name, symbology, data, selection, fields in SEEDS:
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(seed(symbology, data, selection, fields))


if __name__ == "__main__":
    main()
