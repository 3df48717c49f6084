#!/usr/bin/env python3
"""Writes the fuzz seeds: small Aztec symbols from the zint command-line
encoder, drawn at 2 pixels per module with a 2-module quiet zone, in the
input layout of fuzz_decode.cpp."""
import os
import struct
import subprocess

SEEDS = [
    ("compact1", ["--vers=1"], "AZ12"),
    ("compact2", ["--vers=2"], "Fuzz me"),
    ("full1", ["--vers=5"], "FULL"),
    ("full2_inverted", ["--vers=6"], "light on dark"),
]


def modules(args, data):
    # Each row is a run of hex groups of 8 modules; the last group holds the
    # remaining size % 8 modules, left-aligned in its hex digits.
    lines = [line.split() for line in subprocess.run(
        ["zint", "-b", "92", "--dump", "-d", data] + args, check=True,
        capture_output=True, text=True).stdout.splitlines() if line.strip()]
    size = len(lines)
    rows = []
    for groups in lines:
        bits = "".join(format(int(g, 16), "0%db" % (4 * len(g))) for g in groups)
        rows.append([b == "1" for b in bits[:size]])
    return rows


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_seeds")
    os.makedirs(out, exist_ok=True)
    for name, args, data in SEEDS:
        grid = modules(args, data)
        inverted = "inverted" in name
        side = (len(grid) + 4) * 2
        pixels = bytearray()
        for y in range(side):
            for x in range(side):
                r, c = y // 2 - 2, x // 2 - 2
                dark = 0 <= r < len(grid) and 0 <= c < len(grid) and grid[r][c]
                pixels.append(230 if dark == inverted else 25)
        header = bytes([side, side, 0]) + struct.pack("<9i", *([0] * 9))
        with open(os.path.join(out, name + ".bin"), "wb") as f:
            f.write(header + bytes(pixels))


if __name__ == "__main__":
    main()
