/*
 * Checks decodeCode93 on bar and space widths taken from libzint symbols through WidthHarness.
 * Load sets the width list and, optionally, a fixed or free segment and a start offset. Run
 * applies the decoder, after which the text, checkOk, segment bounds and decodability are
 * inspected. A table covers forward and reversed reads of mixed ASCII content. Further tests alter
 * widths to probe check-character handling, rejection of malformed input and trimming of a free
 * segment. Run returns kCode93 on a read and -1 otherwise.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::ModuleWidths;
using lineartest::WidthHarness;
using symdec::linear::decodeCode93;
using symdec::linear::kCode93;

struct Code93Case {
    const char* name;
    const char* data;  // libzint input (escapes allowed)
    bool reversed;
    const char* expected;
};

class Code93Cases : public testing::TestWithParam<Code93Case> {};

TEST_P(Code93Cases, DecodesSymbol) {
    const Code93Case& c = GetParam();
    // A module width of 2.5 makes every element width fractional.
    auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODE93, c.data), 2.5f);
    if (c.reversed) widths = lineartest::Reversed(widths);
    WidthHarness h;
    h.Load(widths);
    ASSERT_EQ(h.Run(decodeCode93), kCode93);
    EXPECT_EQ(h.Text(), c.expected);
    // libzint appends both check characters C and K, so each nominal symbol must verify.
    EXPECT_EQ(h.checkOk, 1);
    EXPECT_EQ(h.Segment().readReversed, c.reversed);
    EXPECT_EQ(h.Segment().symbolFirstElement, 0);
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(widths.size()));
    EXPECT_NEAR(h.decodability, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Code93Cases,
    testing::Values(Code93Case{"Plain", "CODE 93-$/+%.", false, "CODE 93-$/+%."},
                    Code93Case{"Reversed", "CODE 93-$/+%.", true, "CODE 93-$/+%."},
                    Code93Case{"LowerCase", "Hello, world", false, "Hello, world"},
                    Code93Case{"ControlsReversed", "\\t\\r\\x01\\x7F{}", true, "\t\r\x01\x7F{}"},
                    Code93Case{"SingleCharacter", "a", true, "a"},
                    Code93Case{"Long", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789", false,
                               "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789"}),
    [](const testing::TestParamInfo<Code93Case>& info) { return std::string(info.param.name); });

TEST(Code93, WrongCheckCharacters) {
    // Characters: start 0, A 6, B 12, C 18, K 24, stop 30, terminating bar 36.
    const auto good = lineartest::Scaled(ModuleWidths(BARCODE_CODE93, "AB"), 2.0f);
    // K gets the six widths of A. The read still succeeds with the data "AB", and only checkOk
    // drops to 0.
    auto wrongK = good;
    std::copy(good.begin() + 6, good.begin() + 12, wrongK.begin() + 24);
    WidthHarness h;
    h.Load(wrongK);
    ASSERT_EQ(h.Run(decodeCode93), kCode93);
    EXPECT_EQ(h.Text(), "AB");
    EXPECT_EQ(h.checkOk, 0);

    auto wrongC = good;
    std::copy(good.begin() + 6, good.begin() + 12, wrongC.begin() + 18);
    // C gets A's widths, and the list is reversed, so a wrong C is tested in a backward read.
    h.Load(lineartest::Reversed(wrongC));
    ASSERT_EQ(h.Run(decodeCode93), kCode93);
    EXPECT_EQ(h.checkOk, 0);
}

TEST(Code93, RejectsMalformedSegments) {
    // For "A", start, A, C, K and stop have six elements each (30), plus the terminating bar,
    // which makes 31.
    const auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODE93, "A"), 2.0f);
    ASSERT_EQ(widths.size(), 31u);
    WidthHarness h;
    // Leaving out the terminating bar, even with any start offset allowed, gives no read.
    h.Load({widths.begin(), widths.begin() + 30}, true, -1);
    EXPECT_EQ(h.Run(decodeCode93), -1);

    // An element as wide as half its character fails the character.
    auto halfWide = widths;
    // Element 7 is made equal to the sum of A's other five elements, so it spans half the
    // character.
    halfWide[7] = halfWide[6] + halfWide[8] + halfWide[9] + halfWide[10] + halfWide[11];
    h.Load(halfWide);
    EXPECT_EQ(h.Run(decodeCode93), -1);

    // A character 1.6 times as wide as its neighbour ends the decode.
    auto stretched = widths;
    // All six elements of A are widened, making that character 1.6 times as wide as the start
    // character.
    for (int k = 6; k < 12; ++k) stretched[static_cast<size_t>(k)] *= 1.6f;
    h.Load(stretched);
    EXPECT_EQ(h.Run(decodeCode93), -1);
}

TEST(Code93, FreeSegmentIsTrimmed) {
    const auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODE93, "TRIM"), 2.0f);
    WidthHarness h;
    // Four padding elements follow the symbol in a free segment, and the decoder trims them away.
    h.Load(lineartest::Padded(widths, 0, 4, 2.0f), false, 0);
    ASSERT_EQ(h.Run(decodeCode93), kCode93);
    EXPECT_EQ(h.Text(), "TRIM");
}

}  // namespace
