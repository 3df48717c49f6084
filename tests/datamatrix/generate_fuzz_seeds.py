#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_datamatrix_decode into fuzz_seeds/: small
rendered symbols (module matrices from the zint command line) in the fuzz
target's layout (height - 1, width - 1, nine option bytes, pixels).

Run from this directory:  python3 generate_fuzz_seeds.py
"""
import subprocess


def matrix(data):
    out = subprocess.run(["zint", "-b", "71", "-d", data, "--dump"],
                         capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.split("\n"):
        line = line.replace(" ", "")
        if line:
            rows.append(bin(int(line, 16))[2:].zfill(len(line) * 4))
    return rows


def seed(path, data, module, options, inverted=False):
    m = matrix(data)
    height = (len(m) + 4) * module
    width = (len(m[0]) + 4) * module
    pixels = []
    for y in range(height):
        for x in range(width):
            r, c = y // module - 2, x // module - 2
            dark = 0 <= r < len(m) and 0 <= c < len(m[0]) and m[r][c] == "1"
            grey = 20 if dark else 230
            pixels.append(255 - grey if inverted else grey)
    with open(path, "wb") as f:
        f.write(bytes([height - 1, width - 1] + [o & 0xFF for o in options] + pixels))


seed("fuzz_seeds/square_10x10", "FUZZ", 4, [1, 3, 1, 3, 15, 0, 0, 0, 0])
seed("fuzz_seeds/inverted_demonstration", "12345678", 3, [1, 3, 3, 6, 127, 3, 0, 0, 0], inverted=True)
