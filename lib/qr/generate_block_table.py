#!/usr/bin/env python3
"""Derives the QR Code error-correction block table from reference symbols.

For each of the 160 version/level pairs the zint command-line encoder draws a
symbol; the script removes the function patterns and the mask, reads the
codewords in placement order and finds the one block structure (block count
and check words per block) under which every de-interleaved block is a
codeword of the QR Code Reed-Solomon code (all syndromes zero). The table is
written to block_table.inc next to this script.

Usage: generate_block_table.py [--check]
  --check  compare with the existing block_table.inc instead of writing it.
"""
import pathlib
import subprocess
import sys

LEVELS = "LMQH"
OUTPUT = pathlib.Path(__file__).with_name("block_table.inc")

# GF(256) over x^8 + x^4 + x^3 + x^2 + 1.
EXP = [0] * 512
LOG = [0] * 256
_v = 1
for _i in range(255):
    EXP[_i] = EXP[_i + 255] = _v
    LOG[_v] = _i
    _v <<= 1
    if _v & 0x100:
        _v ^= 0x11D


def gf_mul(a, b):
    return 0 if a == 0 or b == 0 else EXP[LOG[a] + LOG[b]]


def is_codeword(block, check_count):
    """True when block (reading order) has zero syndromes at alpha^0 .. alpha^(r-1)."""
    for j in range(check_count):
        value = 0
        for word in block:
            value = gf_mul(value, EXP[j]) ^ word
        if value:
            return False
    return True


def alignment_centres(version):
    if version == 1:
        return []
    count = version // 7 + 2
    size = 17 + 4 * version
    step = 26 if version == 32 else (version * 4 + count * 2 + 1) // (count * 2 - 2) * 2
    centres = [size - 7 - i * step for i in range(count - 1)]
    return [6] + centres[::-1]


def function_map(version):
    size = 17 + 4 * version
    used = [[False] * size for _ in range(size)]

    def mark(row, column):
        if 0 <= row < size and 0 <= column < size:
            used[row][column] = True

    for top, left in ((0, 0), (0, size - 8), (size - 8, 0)):
        for r in range(8):
            for c in range(8):
                mark(top + r, left + c)
    for k in range(size):
        mark(6, k)
        mark(k, 6)
    centres = alignment_centres(version)
    for r in centres:
        for c in centres:
            if (r, c) in ((6, 6), (6, size - 7), (size - 7, 6)):
                continue
            for dr in range(-2, 3):
                for dc in range(-2, 3):
                    mark(r + dr, c + dc)
    for k in range(9):
        mark(8, k)
        mark(k, 8)
    for k in range(8):
        mark(8, size - 1 - k)
        mark(size - 1 - k, 8)
    if version >= 7:
        for a in range(6):
            for b in range(3):
                mark(size - 11 + b, a)
                mark(a, size - 11 + b)
    return used


def mask_bit(mask, i, j):
    return [
        (i + j) % 2 == 0,
        i % 2 == 0,
        j % 3 == 0,
        (i + j) % 3 == 0,
        (i // 2 + j // 3) % 2 == 0,
        (i * j) % 2 + (i * j) % 3 == 0,
        ((i * j) % 2 + (i * j) % 3) % 2 == 0,
        ((i + j) % 2 + (i * j) % 3) % 2 == 0,
    ][mask]


def read_codewords(matrix, version, mask):
    size = len(matrix)
    used = function_map(version)
    bits = []
    right = size - 1
    upward = True
    while right > 0:
        if right == 6:
            right = 5
        rows = range(size - 1, -1, -1) if upward else range(size)
        for i in rows:
            for j in (right, right - 1):
                if not used[i][j]:
                    bits.append(matrix[i][j] ^ int(mask_bit(mask, i, j)))
        upward = not upward
        right -= 2
    return [int("".join(map(str, bits[k:k + 8])), 2) for k in range(0, len(bits) - 7, 8)]


def zint_matrix(version, level, mask):
    command = ["zint", "--dump", "-b", "QRCODE", f"--vers={version}", f"--secure={level + 1}",
               f"--mask={mask}", "-d", "0123456789"]
    lines = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
    size = 17 + 4 * version
    rows = []
    for line in lines:
        bits = "".join(bin(int(h, 16))[2:].zfill(4 * len(h)) for h in line.split())
        rows.append([int(b) for b in bits[:size]])
    assert len(rows) == size, (version, level)
    return rows


def derive_layout(codewords):
    """(check words total, group-1 blocks, group-1 words, group-1 data, group-2 blocks)."""
    total = len(codewords)
    found = []
    for blocks in range(1, 82):
        for check in range(2, 31):
            short_words = total // blocks
            long_blocks = total % blocks
            short_blocks = blocks - long_blocks
            short_data = short_words - check
            if short_data < 1:
                continue
            data_total = blocks * short_data + long_blocks
            ok = True
            for b in range(blocks):
                data = [codewords[k * blocks + b] for k in range(short_data)]
                if b >= short_blocks:
                    data.append(codewords[short_data * blocks + b - short_blocks])
                block = data + [codewords[data_total + k * blocks + b] for k in range(check)]
                if not is_codeword(block, check):
                    ok = False
                    break
            if ok:
                found.append((check, (blocks * check, short_blocks, short_words, short_data, long_blocks)))
    # A codeword for r check words is one for every smaller r too: the true
    # structure is the one with the most check words.
    most = max(check for check, _ in found)
    layouts = [layout for check, layout in found if check == most]
    assert len(layouts) == 1, found
    return layouts[0]


def main():
    lines = ["// Generated by generate_block_table.py from reference symbols; do not edit.",
             "// Per version 1..40, levels L, M, Q, H: {check words total, group-1 blocks,",
             "// words per group-1 block, data words per group-1 block, group-2 blocks}."]
    for version in range(1, 41):
        entries = []
        for level in range(4):
            codewords = read_codewords(zint_matrix(version, level, (version + level) % 8), version,
                                       (version + level) % 8)
            entries.append("{%d, %d, %d, %d, %d}" % derive_layout(codewords))
        lines.append("{{%s}},  // %d" % (", ".join(entries), version))
    text = "\n".join(lines) + "\n"
    if "--check" in sys.argv[1:]:
        if OUTPUT.read_text() != text:
            sys.exit("block_table.inc differs from the reference symbols")
        print("block_table.inc matches the reference symbols")
    else:
        OUTPUT.write_text(text)


if __name__ == "__main__":
    main()
