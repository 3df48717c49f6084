/*
 * Tests the Interleaved 2 of 5 width decoder on element widths taken from libzint symbols and
 * redrawn with a chosen wide-to-narrow ratio. Each case loads the widths into a WidthHarness, runs
 * decodeInterleaved and checks the returned value, the text, the check result and the segment
 * fields it sets. Further tests cover the check-required option, where a symbol may start within
 * its segment, and a character group that is no digit.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::ModuleWidths;
using lineartest::WidthHarness;
using symdec::linear::decodeInterleaved;

// The encoder draws wide elements three modules wide; `ratio` redraws them.
std::vector<float> InterleavedWidths(const std::string& digits, float ratio, float module) {
    auto widths = ModuleWidths(BARCODE_C25INTER, digits);
    // Any width above one module counts as wide. For example, with ratio 2.5 and module 3, wide
    // elements become 7.5 and narrow ones 3.
    for (float& w : widths) w = (w > 1.0f ? ratio : 1.0f) * module;
    return widths;
}

struct InterleavedCase {
    const char* name;
    const char* digits;
    float ratio;
    bool reversed;
    int expectedValue;
    int checkOk;
};

class InterleavedCases : public testing::TestWithParam<InterleavedCase> {};

TEST_P(InterleavedCases, DecodesSymbol) {
    const InterleavedCase& c = GetParam();
    auto widths = InterleavedWidths(c.digits, c.ratio, 3.0f);
    if (c.reversed) widths = lineartest::Reversed(widths);
    // This copy lets the last check prove that the decoder left the input widths unchanged.
    const auto before = widths;
    WidthHarness h;
    h.options.gradingEnabled = true;
    h.Load(widths);
    ASSERT_EQ(h.Run(decodeInterleaved), c.expectedValue);
    EXPECT_EQ(h.Text(), c.digits);
    EXPECT_EQ(h.checkOk, c.checkOk);
    // A read is expected to be marked unchecked exactly when its check did not pass.
    EXPECT_EQ(h.Segment().uncheckedRead, c.checkOk == 0);
    EXPECT_EQ(h.Segment().readReversed, c.reversed);
    EXPECT_EQ(h.Segment().symbolFirstElement, 0);
    // The end is expected to equal the element count, so the symbol spans the whole segment.
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(widths.size()));
    EXPECT_GT(h.decodability, 0.5f);
    EXPECT_EQ(std::vector<float>(h.Segment().elementWidths, h.Segment().elementWidths + widths.size()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterleavedCases,
    testing::Values(InterleavedCase{"Itf14", "00012345678905", 3.0f, false, 4, 1},
                    InterleavedCase{"Itf14Reversed", "00012345678905", 2.5f, true, 4, 1},
                    InterleavedCase{"EightDigits", "12345670", 2.0f, false, 4, 1},
                    InterleavedCase{"WrongCheck", "12345678", 3.0f, true, 4, 0},
                    InterleavedCase{"TwoDigits", "35", 3.0f, false, 4, 0}),
    [](const testing::TestParamInfo<InterleavedCase>& info) { return std::string(info.param.name); });

TEST(Interleaved, CheckRequiredKeepsReadChecked) {
    WidthHarness h;
    h.options.i25CheckRequired = true;
    h.Load(InterleavedWidths("12345678", 3.0f, 2.0f));
    ASSERT_EQ(h.Run(decodeInterleaved), 4);
    EXPECT_EQ(h.checkOk, 0);
    // With the check required, a failed check still returns 4 but the read is not marked
    // unchecked.
    EXPECT_FALSE(h.Segment().uncheckedRead);
}

TEST(Interleaved, StartOffsetRules) {
    const auto two = InterleavedWidths("47", 3.0f, 3.0f);
    WidthHarness h;
    // Two digits searched for anywhere must fill the segment.
    h.Load(two, true, -1);
    EXPECT_EQ(h.Run(decodeInterleaved), 4);
    // Two narrow elements in front mean the two-digit symbol no longer fills the segment.
    h.Load(lineartest::Padded(two, 2, 0, 3.0f), true, -1);
    EXPECT_EQ(h.Run(decodeInterleaved), -1);
    // Longer symbols may lie anywhere (here after two wide elements).
    const auto six = InterleavedWidths("123457", 3.0f, 3.0f);
    h.Load(lineartest::Padded(six, 2, 2, 9.0f), true, -1);
    ASSERT_EQ(h.Run(decodeInterleaved), 4);
    EXPECT_EQ(h.Text(), "123457");
    EXPECT_EQ(h.Segment().symbolFirstElement, 2);
    // With the start fixed at element 0, the count must be 10k + 7.
    h.Load(lineartest::Padded(six, 0, 2, 3.0f), true, 0);
    EXPECT_EQ(h.Run(decodeInterleaved), -1);
}

TEST(Interleaved, GroupThatIsNoDigitEndsTheDecode) {
    auto widths = InterleavedWidths("1234", 3.0f, 3.0f);
    // Make a third bar of the first group wide: three wide bars form no digit.
    for (int k = 4; k < 14; k += 2) widths[static_cast<size_t>(k)] = 9.0f;
    // Elements 8, 10 and 12 stay wide, while 4 and 6 go back to narrow.
    widths[4] = widths[6] = 3.0f;
    WidthHarness h;
    h.Load(widths);
    EXPECT_EQ(h.Run(decodeInterleaved), -1);
}

}  // namespace
