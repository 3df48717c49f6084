#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::ModuleWidths;
using lineartest::WidthHarness;
using symdec::linear::decodeCode39;

struct Code39Case {
    const char* name;
    int zintSymbology;
    const char* data;
    int zintCheck;  // libzint option_2: 1 appends the modulo-43 check character
    bool fullAscii;
    bool reversed;
    const char* expected;
    int checkOk;
    bool unchecked;
};

class Code39Cases : public testing::TestWithParam<Code39Case> {};

TEST_P(Code39Cases, DecodesSymbol) {
    const Code39Case& c = GetParam();
    auto widths = lineartest::Scaled(ModuleWidths(c.zintSymbology, c.data, c.zintCheck), 3.0f);
    if (c.reversed) widths = lineartest::Reversed(widths);
    WidthHarness h;
    h.options.code39FullAscii = c.fullAscii;
    h.Load(widths);
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.Text(), c.expected);
    EXPECT_EQ(h.checkOk, c.checkOk);
    EXPECT_EQ(h.Segment().uncheckedRead, c.unchecked);
    EXPECT_EQ(h.Segment().readReversed, c.reversed);
    EXPECT_EQ(h.Segment().symbolFirstElement, 0);
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(widths.size()));
    EXPECT_NEAR(h.decodability, 1.0f, 1e-4f);  // nominal widths sit mid-way
}

INSTANTIATE_TEST_SUITE_P(
    Table, Code39Cases,
    testing::Values(
        // Without a verified check character the read stands unchecked.
        Code39Case{"Plain", BARCODE_CODE39, "CODE39 TEST", 0, false, false, "CODE39 TEST", 0, true},
        Code39Case{"PlainReversed", BARCODE_CODE39, "CODE39 TEST", 0, false, true, "CODE39 TEST", 0, true},
        // The check character stays in the data.
        Code39Case{"WithCheck", BARCODE_CODE39, "ABC-123", 1, false, false, "ABC-123W", 1, false},
        Code39Case{"WithCheckReversed", BARCODE_CODE39, "ABC-123", 1, false, true, "ABC-123W", 1, false},
        // A single "0" is its own check (the sum over no characters is 0).
        Code39Case{"SingleZero", BARCODE_CODE39, "0", 0, false, false, "0", 1, false},
        Code39Case{"SingleA", BARCODE_CODE39, "A", 0, false, false, "A", 0, true},
        Code39Case{"FullAsciiLowerCase", BARCODE_EXCODE39, "ab", 0, true, false, "ab", 0, true},
        Code39Case{"FullAsciiControl", BARCODE_EXCODE39, "\\r", 0, true, false, "\r", 0, true},
        Code39Case{"FullAsciiPunctuation", BARCODE_EXCODE39, "x!:{~", 0, true, true, "x!:{~", 0, true},
        // Digits, "-", "." and the space are copied.
        Code39Case{"FullAsciiKeepsSpace", BARCODE_EXCODE39, "A B-1.2", 0, true, false, "A B-1.2", 0, true},
        // Without full ASCII the shift characters are data.
        Code39Case{"ShiftsWithoutFullAscii", BARCODE_EXCODE39, "ab", 0, false, false, "+A+B", 0, true}),
    [](const testing::TestParamInfo<Code39Case>& info) { return std::string(info.param.name); });

TEST(Code39, CheckRequiredLeavesReadChecked) {
    WidthHarness h;
    h.options.code39CheckRequired = true;
    h.Load(lineartest::Scaled(ModuleWidths(BARCODE_CODE39, "A"), 2.0f));
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.checkOk, 0);
    EXPECT_FALSE(h.Segment().uncheckedRead);
}

TEST(Code39, RejectsShortOrMalformedSegments) {
    WidthHarness h;
    const auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODE39, "A"), 3.0f);  // 29 elements
    ASSERT_EQ(widths.size(), 29u);
    h.Load({widths.begin(), widths.begin() + 28});
    EXPECT_EQ(h.Run(decodeCode39), -1);

    // A character 1.6 times as wide as its neighbour stops the decode.
    auto stretched = lineartest::Scaled(ModuleWidths(BARCODE_CODE39, "AB"), 3.0f);
    for (int k = 10; k < 19; ++k) stretched[static_cast<size_t>(k)] *= 1.6f;
    h.Load(stretched);
    EXPECT_EQ(h.Run(decodeCode39), -1);
    // 1.4 times is within the limit.
    for (int k = 10; k < 19; ++k) stretched[static_cast<size_t>(k)] *= 1.4f / 1.6f;
    h.Load(stretched);
    EXPECT_EQ(h.Run(decodeCode39), 2);
}

TEST(Code39, StartOffsetRules) {
    const auto symbol = lineartest::Scaled(ModuleWidths(BARCODE_CODE39, "XY"), 3.0f);
    const auto padded = lineartest::Padded(symbol, 2, 0, 3.0f);  // not of the form 10k + 9
    WidthHarness h;
    h.Load(padded, true, 0);
    EXPECT_EQ(h.Run(decodeCode39), -1);
    h.Load(padded, true, -1);
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.Segment().symbolFirstElement, 2);
    EXPECT_EQ(h.Segment().symbolLastElement, 2 + static_cast<int>(symbol.size()));
    h.Load(padded, true, 1);  // the start lies two elements in
    EXPECT_EQ(h.Run(decodeCode39), -1);

    // A free segment is trimmed to the first valid length.
    h.Load(lineartest::Padded(symbol, 0, 4, 3.0f), false, 0);
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.Text(), "XY");
}

TEST(Code39, ToleratesInkSpreadAndWideRatio) {
    WidthHarness h;
    const auto nominal = lineartest::Scaled(ModuleWidths(BARCODE_CODE39, "SPREAD"), 4.0f);
    h.Load(lineartest::InkSpread(nominal, 1.2f));
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.Text(), "SPREAD");
    EXPECT_LT(h.decodability, 1.0f);

    // Wide elements three modules wide instead of two.
    auto wide = nominal;
    for (float& w : wide) if (w > 4.0f) w = 12.0f;
    h.Load(wide);
    ASSERT_EQ(h.Run(decodeCode39), 2);
    EXPECT_EQ(h.Text(), "SPREAD");
}

}  // namespace
