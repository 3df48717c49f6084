#!/usr/bin/env python3
"""Derives the three PDF417 codeword cluster tables from reference symbols.

The reference encoder (the `zint` command, PDF417) draws symbols whose
codewords are all known here:
  * data: upper-case text of even length in Text compaction, two letters per
    codeword (30 * first + second), after the symbol length descriptor and
    followed by pad codewords 900;
  * error correction: computed below over GF(929) (generator roots 3^1 .. 3^k);
  * row indicators: from the symbol's rows, columns and level.
Every codeword position of the module matrix then gives the bar-space widths
of one (cluster, value) pair. Symbols are drawn until all 3 x 929 pairs are
seen; a pattern seen with two values, or a pair seen with two patterns, stops
the script. The invariants of the tables are checked before
cluster_tables.h is written.

Usage: generate_cluster_tables.py [output.h]   (default: beside this script)
"""
import os
import random
import subprocess
import sys

PRIME = 929
CODEWORDS = 929
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def generator_polynomial(k):
    """Coefficients of prod_{i=1..k} (x - 3^i), highest degree first."""
    g = [1]
    for i in range(1, k + 1):
        root = pow(3, i, PRIME)
        nxt = [0] * (len(g) + 1)
        for j, c in enumerate(g):
            nxt[j] = (nxt[j] + c) % PRIME
            nxt[j + 1] = (nxt[j + 1] - c * root) % PRIME
        g = nxt
    return g


def error_correction(data, k):
    """Check codewords making data + check divisible by the generator."""
    g = generator_polynomial(k)
    work = list(data) + [0] * k
    for i in range(len(data)):
        c = work[i]
        if c:
            for j in range(1, k + 1):
                work[i + j] = (work[i + j] - c * g[j]) % PRIME
    return [(-r) % PRIME for r in work[len(data):]]


def module_rows(text, level, columns):
    """The symbol's data columns (the encoder may widen the symbol) and its
    module rows as strings of '1' (dark) and '0'."""
    out = subprocess.run(["zint", "-b", "55", f"--secure={level}", f"--cols={columns}", "-d", text, "--dump"],
                         capture_output=True, text=True, check=True).stdout
    lines = [line.split() for line in out.splitlines() if line.strip()]
    columns = next(c for c in range(1, 31) if (17 * (c + 4) + 1 + 7) // 8 == len(lines[0]))
    width = 17 * (columns + 4) + 1
    return columns, ["".join(format(int(h, 16), "08b") for h in line)[:width] for line in lines]


def row_indicators(row, rows, columns, level):
    """(left, right) row indicator values of a 0-based symbol row."""
    base = 30 * (row // 3)
    row_part = (rows - 1) // 3
    level_part = 3 * level + (rows - 1) % 3
    column_part = columns - 1
    return {0: (row_part, column_part), 1: (level_part, row_part), 2: (column_part, level_part)}[row % 3], base


def symbol_codewords(text, level, columns, rows):
    k = 2 ** (level + 1)
    n = rows * columns - k
    pairs = [30 * LETTERS.index(text[i]) + LETTERS.index(text[i + 1]) for i in range(0, len(text), 2)]
    data = [n] + pairs + [900] * (n - 1 - len(pairs))
    return data + error_correction(data, k)


def widths_of(pattern):
    runs, i = [], 0
    while i < len(pattern):
        j = i
        while j < len(pattern) and pattern[j] == pattern[i]:
            j += 1
        runs.append(j - i)
        i = j
    return runs


def collect(seed=417):
    rnd = random.Random(seed)
    table = {}      # (cluster, value) -> pattern
    owner = {}      # pattern -> (cluster, value)

    def record(cluster, value, pattern):
        if table.setdefault((cluster, value), pattern) != pattern:
            sys.exit(f"cluster {cluster} value {value}: two patterns")
        if owner.setdefault(pattern, (cluster, value)) != (cluster, value):
            sys.exit(f"pattern {pattern}: two codewords")

    symbols = 0
    while len(table) < 3 * CODEWORDS:
        if symbols > 2000:
            sys.exit("the reference symbols do not cover every codeword")
        level = rnd.randint(5, 8)
        columns = rnd.randint(max(1, 2 ** (level + 1) // 90 + 1), 30)
        length = 2 * rnd.randint(1, 30)
        text = "".join(rnd.choice(LETTERS) for _ in range(length))
        columns, rows = module_rows(text, level, columns)
        codewords = symbol_codewords(text, level, columns, len(rows))
        for r, bits in enumerate(rows):
            cluster = 3 * (r % 3)
            (left, right), base = row_indicators(r, len(rows), columns, level)
            record(cluster, base + left, bits[17:34])
            record(cluster, base + right, bits[17 * (columns + 2):17 * (columns + 3)])
            for c in range(columns):
                record(cluster, codewords[r * columns + c], bits[17 * (c + 2):17 * (c + 3)])
        symbols += 1
    return table, symbols


def check(table):
    for (cluster, value), pattern in table.items():
        w = widths_of(pattern)
        assert pattern[0] == "1" and pattern[-1] == "0" and len(w) == 8, (cluster, value)
        assert all(1 <= x <= 6 for x in w) and sum(w) == 17, (cluster, value)
        assert (w[0] - w[2] + w[4] - w[6] + 9) % 9 == cluster, (cluster, value)
    assert widths_of(table[(0, 0)]) == [3, 1, 1, 1, 1, 1, 3, 6], "anchor: 3 1 1 1 1 1 3 6 is codeword 0 of cluster 0"


def write(table, symbols, path):
    lines = [
        "// Generated by generate_cluster_tables.py from %d reference symbols; do not edit." % symbols,
        "//",
        "// The three codeword clusters of PDF417 (0, 3 and 6), 929 codewords each:",
        "// the bar-space widths of a codeword in modules, one hex digit per element,",
        "// its first bar in the most significant digit (0x31111136 is 3 1 1 1 1 1 3 6).",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace symdec::pdf417family {",
        "",
        "inline constexpr int kCodewordValues = 929;",
        "inline constexpr int kClusterCount = 3;",
        "",
        "inline constexpr std::array<std::array<uint32_t, kCodewordValues>, kClusterCount> kClusterWidths = {{",
    ]
    for cluster in (0, 3, 6):
        lines.append("    {{")
        packed = ["0x" + "".join(str(x) for x in widths_of(table[(cluster, v)])) for v in range(CODEWORDS)]
        for i in range(0, CODEWORDS, 8):
            lines.append("        " + ", ".join(packed[i:i + 8]) + ",")
        lines.append("    }},")
    lines += ["}};", "", "}  // namespace symdec::pdf417family", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "cluster_tables.h")
    table, symbols = collect()
    check(table)
    write(table, symbols, path)
    print(f"{path}: {len(table)} codewords from {symbols} symbols")


if __name__ == "__main__":
    main()
