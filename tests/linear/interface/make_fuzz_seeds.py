#!/usr/bin/env python3
"""Writes the seed files of the Decode_L_Bits fuzz target into fuzz_seeds/:
option records with small images, one holding a Code 128 symbol drawn from
zint's module row."""
import pathlib
import struct
import subprocess

OUT = pathlib.Path(__file__).resolve().parent / "fuzz_seeds"
DEFAULTS = [1, -1, 0, 1, 0, 0, -1, 0, 2, 0, 2, 8, 0, 0, -1, -1, -1, -1, 65, 3, 0]


def record(options, width, height, pixels):
    return struct.pack("<21i", *options) + struct.pack("<HH", width, height) + bytes(pixels)


def code128_image(text, module=2, quiet=24, height=24):
    dump = subprocess.run(["zint", "-b", "20", "--dump", "-d", text], check=True,
                          capture_output=True, text=True).stdout
    bits = "".join(f"{int(group, 16):0{4 * len(group)}b}" for group in dump.split()).rstrip("0")
    row = [230] * quiet + [20 if b == "1" else 230 for b in bits for _ in range(module)] + [230] * quiet
    return len(row), height, row * height


def main():
    OUT.mkdir(exist_ok=True)
    width, height, pixels = code128_image("Fuzz 128")
    (OUT / "code128.bin").write_bytes(record(DEFAULTS, width, height, pixels))
    options = list(DEFAULTS)
    options[0], options[1], options[10], options[11] = 5, 0x600, 1, 3
    (OUT / "code128_rows_only.bin").write_bytes(record(options, width, height, pixels))
    noise = [(x * 73 + y * 151) % 256 for y in range(48) for x in range(64)]
    (OUT / "texture.bin").write_bytes(record(DEFAULTS, 64, 48, noise))
    options = list(DEFAULTS)
    options[1], options[19] = 17, 2
    (OUT / "four_state_inverted.bin").write_bytes(record(options, 64, 48, noise))


if __name__ == "__main__":
    main()
