#!/usr/bin/env python3
"""Writes the seed files of the BMP loader's fuzz target into fuzz_seeds/:
one tiny picture per depth and header form (OS/2, Windows, V4, V5,
top-down, short colour table)."""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "fuzz_seeds"
HEADER_SIZES = {"os2": 12, "win": 40, "v4": 108, "v5": 124}


def bmp(width, height, bpp, form="win", top_down=False, colours=None):
    info_size = HEADER_SIZES[form]
    entries = 0 if bpp > 8 else (colours or 1 << bpp)
    entry_size = 3 if form == "os2" else 4
    stride = (width * bpp + 31) // 32 * 4
    offset = 14 + info_size + entries * entry_size
    data = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(stride))
    out = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    if form == "os2":
        out += struct.pack("<IHHHH", 12, width, height, 1, bpp)
    else:
        signed_height = -height if top_down else height
        out += struct.pack("<IiiHHIIiiII", info_size, width, signed_height, 1, bpp, 0, len(data), 2835, 2835,
                           colours or 0, 0)
        out += bytes(info_size - 40)
    for i in range(entries):
        entry = bytes(((i * 53) & 0xFF, (i * 91) & 0xFF, (i * 17) & 0xFF))
        out += entry if form == "os2" else entry + b"\0"
    return out + data


SEEDS = {
    "one_bit.bmp": bmp(9, 2, 1),
    "four_bit_os2.bmp": bmp(3, 2, 4, "os2"),
    "eight_bit_v5_top_down.bmp": bmp(3, 2, 8, "v5", top_down=True, colours=4),
    "eight_bit_v4.bmp": bmp(2, 2, 8, "v4"),
    "twenty_four_bit.bmp": bmp(3, 2, 24),
    "thirty_two_bit_top_down.bmp": bmp(2, 2, 32, top_down=True),
}

if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (OUT / name).write_bytes(data)
