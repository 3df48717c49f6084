#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_decode_qr: small QR Code and Micro QR
images drawn by the zint command-line encoder, with a few option records."""
import pathlib
import struct
import subprocess

OUT = pathlib.Path(__file__).with_name("fuzz_seeds")


def matrix(args, data):
    lines = subprocess.run(["zint", "--dump", *args, "-d", data], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    rows = []
    for line in lines:
        bits = "".join(bin(int(h, 16))[2:].zfill(4 * len(h)) for h in line.split())
        rows.append(bits)
    size = len(rows)
    return [[int(b) for b in row[:size]] for row in rows]


def image(modules, scale, quiet):
    size = len(modules)
    side = (size + 2 * quiet) * scale
    pixels = bytearray([225]) * (side * side)
    for r in range(size):
        for c in range(size):
            if modules[r][c]:
                for y in range((r + quiet) * scale, (r + quiet + 1) * scale):
                    for x in range((c + quiet) * scale, (c + quiet + 1) * scale):
                        pixels[y * side + x] = 25
    return side, bytes(pixels)


def seed(name, modules, scale, quiet, options):
    side, pixels = image(modules, scale, quiet)
    header = struct.pack("<4H", side, side, side, side) + struct.pack("<10i", *options)
    (OUT / name).write_bytes(header + pixels)


def main():
    OUT.mkdir(exist_ok=True)
    demo = (1, 3, 3, 0, 1, 0, 0, 0, 2, 0)
    seed("qr_v1.bin", matrix(["-b", "QRCODE", "--vers=1"], "FUZZ"), 3, 4, demo)
    seed("qr_v3_sharpen.bin", matrix(["-b", "QRCODE", "--vers=3"], "SYMDEC64 FUZZ"), 3, 4, (2, 1, 3, 0, 1, 0, 0, 1, 0, 0))
    seed("qr_v2_bands.bin", matrix(["-b", "QRCODE", "--vers=2"], "bands"), 4, 4, (1, 1, 1, 0, 0, 0, 0, 2, 0, 1))
    seed("micro_m3.bin", matrix(["-b", "MICROQR", "--vers=3"], "M3"), 4, 2, (1, 1, 3, 0, 1, 0, 0, 0, 1, 0))


if __name__ == "__main__":
    main()
