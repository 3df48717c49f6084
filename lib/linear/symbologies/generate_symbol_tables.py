#!/usr/bin/env python3
"""Derives the symbol character tables of the two-width and EAN/UPC
symbologies from a reference encoder's module rows (`zint --dump`) and writes
them as C++ headers next to this script.

Every table is read off encoded symbols, never typed in, and the structural
invariants of each symbology are asserted before anything is written.

    python3 generate_symbol_tables.py        # rewrites the *_patterns.h headers
    python3 generate_symbol_tables.py --check  # fails if a header is stale
"""

import itertools
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

CODE39_CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"
CODABAR_CHARACTERS = "0123456789-$:/.+"
CODABAR_START_STOP = "ABCD"


def module_row(barcode, data):
    """The module row of a one-row symbol: a string of '1' (dark) and '0'."""
    out = subprocess.run(["zint", "-b", barcode, "--esc", "--notext", "--dump", "-d", data],
                         check=True, capture_output=True, text=True).stdout
    lines = [line for line in out.splitlines() if line.strip()]
    assert len(lines) == 1, (barcode, data, out)
    bits = "".join(format(int(nibble, 16), "04b") for nibble in lines[0].replace(" ", ""))
    # The dump pads the row to whole nibbles; every symbol here ends with a bar.
    return bits.rstrip("0")


def runs(bits):
    """Element widths in modules, first element dark."""
    assert bits.startswith("1")
    return [len(list(group)) for _, group in itertools.groupby(bits)]


def two_width_pattern(widths, wide=2):
    """Wide/narrow pattern, first element most significant, wide = 1."""
    assert set(widths) <= {1, wide}, widths
    value = 0
    for w in widths:
        value = value * 2 + (w == wide)
    return value


def module_pattern(widths):
    """Module pattern of a character starting with a bar: bars 1, spaces 0."""
    bits = "".join(("1" if i % 2 == 0 else "0") * w for i, w in enumerate(widths))
    return int(bits, 2)


def code39_tables():
    patterns = []
    star = None
    for c in CODE39_CHARACTERS:
        widths = runs(module_row("CODE39", c))
        assert len(widths) == 29, (c, widths)  # start, gap, char, gap, stop
        start, char, stop = widths[0:9], widths[10:19], widths[20:29]
        assert start == stop
        star = two_width_pattern(start) if star is None else star
        assert two_width_pattern(start) == star
        patterns.append(two_width_pattern(char))
    for p in patterns + [star]:
        assert bin(p).count("1") == 3, "three wide elements of nine"
    assert len(set(patterns + [star])) == 44
    return patterns, star


def code93_tables():
    patterns = {}
    for value, c in enumerate(CODE39_CHARACTERS):
        widths = runs(module_row("CODE93", c))
        # start, data, C, K, stop (six elements each), terminating bar
        assert len(widths) == 31 and widths[30] == 1, (c, widths)
        chars = [widths[i:i + 6] for i in range(0, 30, 6)]
        assert chars[0] == chars[4]
        patterns[value] = module_pattern(chars[1])
        patterns.setdefault("start", module_pattern(chars[0]))
        assert module_pattern(chars[0]) == patterns["start"]
    # The shift characters, values 43 to 46, each taken from a shifted "A":
    # ($)A = 0x01, (%)A = 0x1B, (/)A = "!", (+)A = "a".
    for value, data in zip(range(43, 47), ["\\x01", "\\x1B", "!", "a"]):
        chars = [runs(module_row("CODE93", data))[i:i + 6] for i in range(0, 36, 6)]
        patterns[value] = module_pattern(chars[1])
        assert module_pattern(chars[2]) == patterns[10], "shifted letter is A"
        # The C check of (shift, A) confirms the shift's value.
        c_value = (value * 2 + 10) % 47
        assert module_pattern(chars[3]) == patterns[c_value], (value, c_value)
    table = [patterns[v] for v in range(47)] + [patterns["start"]]
    for p in table:
        widths = [len(list(g)) for _, g in itertools.groupby(format(p, "09b"))]
        assert format(p, "09b")[0] == "1" and format(p, "09b")[-1] == "0"
        assert len(widths) == 6 and max(widths) <= 4, "six elements of one to four modules"
    assert len(set(table)) == 48
    # A symbol scanned from its end starts with the terminating bar followed by
    # the stop character mirrored; its first six elements read forward are the
    # reversed read's start pattern.
    mirrored = runs(module_row("CODE93", "0")[::-1])
    reversed_start = module_pattern(mirrored[0:6])
    assert mirrored[0] == 1 and reversed_start not in table
    # Every single data character's C check is its own value and K is 3 v.
    for value, c in enumerate(CODE39_CHARACTERS):
        chars = [runs(module_row("CODE93", c))[i:i + 6] for i in range(0, 30, 6)]
        assert module_pattern(chars[2]) == table[value]
        assert module_pattern(chars[3]) == table[(3 * value) % 47]
    return table, reversed_start


def codabar_tables():
    patterns = []
    for c in CODABAR_CHARACTERS:
        widths = runs(module_row("CODABAR", "A" + c + "B"))
        assert len(widths) == 23, (c, widths)  # start, gap, char, gap, stop
        patterns.append(two_width_pattern(widths[8:15]))
    for letter in CODABAR_START_STOP:
        widths = runs(module_row("CODABAR", letter + "0" + letter))
        assert widths[0:7] == widths[16:23]
        patterns.append(two_width_pattern(widths[0:7]))
    for p in patterns:
        assert bin(p).count("1") in (2, 3)
        assert p < 128
    assert len(set(patterns)) == 20
    # No pattern read backwards may be mistaken for another character.
    backwards = [int(format(p, "07b")[::-1], 2) for p in patterns[16:]]
    assert not set(backwards) & set(patterns)
    return patterns


def interleaved_tables():
    patterns = []
    for d in range(10):
        widths = runs(module_row("C25INTER", str(d) * 2))
        assert len(widths) == 4 + 10 + 3, (d, widths)
        # The encoder draws wide elements three modules wide.
        assert widths[0:4] == [1, 1, 1, 1] and widths[14:17] == [3, 1, 1]
        group = widths[4:14]
        bars, spaces = group[0::2], group[1::2]
        assert bars == spaces
        patterns.append(two_width_pattern(bars, wide=3))
    for p in patterns:
        assert bin(p).count("1") == 2, "two wide elements of five"
    assert len(set(patterns)) == 10
    return patterns


def ean13_digit_widths(data12):
    """The twelve symbol characters of an EAN-13 symbol as four widths each."""
    widths = runs(module_row("EANX", data12))
    assert len(widths) == 59, (data12, widths)
    assert widths[0:3] == [1, 1, 1] and widths[27:32] == [1, 1, 1, 1, 1] and widths[56:59] == [1, 1, 1]
    left = [widths[3 + 4 * i:7 + 4 * i] for i in range(6)]
    right = [widths[32 + 4 * i:36 + 4 * i] for i in range(6)]
    return left, right


def ean_digit_tables():
    set_a, set_b = [], []
    for d in range(10):
        # Leading digit 1 gives the left-half parities A A B A B B.
        left, right = ean13_digit_widths("1" + str(d) * 11)
        assert left[0] == left[1] == left[3] and left[2] == left[4] == left[5]
        set_a.append(left[0])
        set_b.append(left[2])
        assert right[0] == left[0], "number set C has the widths of set A"
    for a, b in zip(set_a, set_b):
        assert sum(a) == 7 and sum(b) == 7
        assert (a[1] + a[3]) % 2 == 1 and (b[1] + b[3]) % 2 == 0, "A odd, B even"
        assert b == a[::-1], "set B mirrors set C"
    assert len({tuple(w) for w in set_a + set_b}) == 20
    return set_a, set_b


def parity_bits(left_digits, set_a, set_b):
    bits = 0
    for widths in left_digits:
        assert widths in (set_a, set_b)
        bits = bits * 2 + (widths == set_b)
    return bits


def ean13_leading_parities(set_a, set_b):
    parities = []
    for lead in range(10):
        left, _ = ean13_digit_widths(str(lead) + "0" * 11)
        parities.append(parity_bits(left, set_a[0], set_b[0]))
    assert parities[0] == 0 and len(set(parities)) == 10
    assert all(bin(p).count("1") == 3 for p in parities[1:])
    return parities


def upca_check_digit(digits11):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(digits11))
    return (10 - total % 10) % 10


def upce_expansion(six):
    d = six
    if d[5] in "012":
        return "0" + d[0:2] + d[5] + "0000" + d[2:5]
    if d[5] == "3":
        return "0" + d[0:3] + "00000" + d[3:5]
    if d[5] == "4":
        return "0" + d[0:4] + "00000" + d[4]
    return "0" + d[0:5] + "0000" + d[5]


def upce_parities(set_a, set_b):
    by_check = {}
    for n in range(0, 1000000, 7919):
        six = "%06d" % n
        try:
            widths = runs(module_row("UPCE", six))
        except subprocess.CalledProcessError:
            continue  # not a valid zero-suppressed number (e.g. d5 = 0 with d6 >= 5)
        assert len(widths) == 33, (six, widths)
        digits = [widths[3 + 4 * i:7 + 4 * i] for i in range(6)]
        bits = 0
        for i, w in enumerate(digits):
            value = six[i]
            assert w in (set_a[int(value)], set_b[int(value)])
            bits = bits * 2 + (w == set_b[int(value)])
        check = upca_check_digit(upce_expansion(six))
        assert by_check.setdefault(check, bits) == bits, "parity depends on the check digit only"
    assert sorted(by_check) == list(range(10))
    parities = [by_check[c] for c in range(10)]
    assert len(set(parities)) == 10 and all(bin(p).count("1") == 3 for p in parities)
    return parities


def addon5_parities(set_a, set_b):
    by_sum = {}
    for n in range(0, 100000, 523):
        five = "%05d" % n
        widths = runs(module_row("EANX", "000000000000+" + five))
        addon = widths[60:]
        assert len(addon) == 31 and addon[0:3] == [1, 1, 2], addon
        digits = [addon[3 + 6 * i:7 + 6 * i] for i in range(5)]
        assert all(addon[7 + 6 * i:9 + 6 * i] == [1, 1] for i in range(4))
        bits = 0
        for i, w in enumerate(digits):
            value = int(five[i])
            assert w in (set_a[value], set_b[value])
            bits = bits * 2 + (w == set_b[value])
        d = [int(c) for c in five]
        checksum = (3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10
        assert by_sum.setdefault(checksum, bits) == bits
    assert sorted(by_sum) == list(range(10))
    parities = [by_sum[c] for c in range(10)]
    assert len(set(parities)) == 10 and all(bin(p).count("1") == 2 for p in parities)
    return parities


def addon2_parities(set_a, set_b):
    """Parity bits of the two-digit add-on for each value of (10 d1 + d2) mod 4."""
    by_rest = {}
    for n in range(100):
        two = "%02d" % n
        widths = runs(module_row("EANX", "000000000000+" + two))
        addon = widths[60:]
        assert len(addon) == 13 and addon[0:3] == [1, 1, 2], addon
        digits = [addon[3:7], addon[9:13]]
        bits = 0
        for i, w in enumerate(digits):
            value = int(two[i])
            assert w in (set_a[value], set_b[value])
            bits = bits * 2 + (w == set_b[value])
        assert by_rest.setdefault(n % 4, bits) == bits
    return [by_rest[r] for r in range(4)]


def header(name, description, body):
    guard = "SYMDEC64_LINEAR_SYMBOLOGIES_" + name.upper().replace(".", "_")
    return ("// Generated by generate_symbol_tables.py from reference encoder output;\n"
            "// do not edit. " + description + "\n"
            "#ifndef " + guard + "\n#define " + guard + "\n\n#include <array>\n#include <cstdint>\n\n"
            "namespace symdec::linear {\n\n" + body + "\n}  // namespace symdec64::linear\n\n"
            "#endif  // " + guard + "\n")


def array(type_name, name, values, per_line=10, comment=None):
    text = ("// " + comment + "\n") if comment else ""
    text += "inline constexpr std::array<%s, %d> %s = {{\n" % (type_name, len(values), name)
    for i in range(0, len(values), per_line):
        text += "    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",\n"
    return text + "}};\n"


def generate():
    code39, star = code39_tables()
    code93, code93_reversed_start = code93_tables()
    codabar = codabar_tables()
    interleaved = interleaved_tables()
    set_a, set_b = ean_digit_tables()
    leading = ean13_leading_parities(set_a, set_b)
    upce = upce_parities(set_a, set_b)
    addon5 = addon5_parities(set_a, set_b)
    addon2 = addon2_parities(set_a, set_b)
    assert addon2 == [0, 1, 2, 3], "two-digit add-on parity is (10 d1 + d2) mod 4"

    widths_a = ["{%s}" % ", ".join(map(str, w)) for w in set_a]
    files = {
        "code39_patterns.h": header(
            "code39_patterns.h", "Code 39 symbol characters.",
            array("std::uint16_t", "kCode39Patterns", code39,
                  comment="Wide/narrow patterns of the characters \"" + CODE39_CHARACTERS +
                  "\"\n// (values 0 to 42), first element most significant, wide = 1.") +
            "\n// The start/stop character \"*\".\ninline constexpr std::uint16_t kCode39StartStop = %d;\n" % star),
        "code93_patterns.h": header(
            "code93_patterns.h", "Code 93 symbol characters.",
            array("std::uint16_t", "kCode93Patterns", code93,
                  comment="Nine-module patterns (bars 1, first module most significant) of values\n"
                  "// 0 to 42 (the Code 39 character set), the shifts ($) (%) (/) (+) as 43 to 46,\n"
                  "// and the start/stop character as 47.") +
            "\n// The first six elements of a symbol scanned from its end, read forward:\n"
            "// the terminating bar and five elements of the mirrored stop character.\n"
            "inline constexpr std::uint16_t kCode93ReversedStart = %d;\n" % code93_reversed_start),
        "codabar_patterns.h": header(
            "codabar_patterns.h", "Codabar symbol characters.",
            array("std::uint8_t", "kCodabarPatterns", codabar,
                  comment="Wide/narrow patterns of \"" + CODABAR_CHARACTERS + CODABAR_START_STOP +
                  "\" (values 0 to 19),\n// first element most significant, wide = 1; A to D are the start/stop characters.")),
        "interleaved_2of5_patterns.h": header(
            "interleaved_2of5_patterns.h", "Interleaved 2 of 5 digits.",
            array("std::uint8_t", "kInterleavedDigitPatterns", interleaved,
                  comment="Wide/narrow patterns of the digits 0 to 9 over five bars or five spaces,\n"
                  "// first element most significant, wide = 1.")),
        "ean_upc_patterns.h": header(
            "ean_upc_patterns.h", "EAN/UPC symbol characters and parity patterns.",
            "// Module widths of the digits 0 to 9 in number set A, in scan order of a\n"
            "// left-half digit (space, bar, space, bar). Number set C has the same widths\n"
            "// starting with a bar; number set B is set C mirrored.\n"
            "inline constexpr std::uint8_t kEanSetAWidths[10][4] = {\n    " +
            ",\n    ".join(widths_a) + ",\n};\n\n" +
            array("std::uint8_t", "kEan13LeadingParities", leading,
                  comment="Number-set pattern of the six left-half digits of EAN-13 for each leading\n"
                  "// digit, first digit most significant, 1 = number set B.") + "\n" +
            array("std::uint8_t", "kUpcEParities", upce,
                  comment="Number-set pattern of the six UPC-E digits (number system 0) for each\n"
                  "// check digit, first digit most significant, 1 = number set B.") + "\n" +
            array("std::uint8_t", "kAddOn5Parities", addon5,
                  comment="Number-set pattern of the five add-on digits for each value of\n"
                  "// (3 (d1 + d3 + d5) + 9 (d2 + d4)) mod 10, first digit most significant,\n"
                  "// 1 = number set B. The two-digit add-on's pattern is (10 d1 + d2) mod 4.")),
    }
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in generate().items():
        path = os.path.join(HERE, name)
        if check:
            with open(path) as f:
                if f.read() != text:
                    stale.append(name)
        else:
            with open(path, "w") as f:
                f.write(text)
    if stale:
        sys.exit("stale: " + ", ".join(stale))


if __name__ == "__main__":
    main()
