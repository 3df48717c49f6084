#include <gtest/gtest.h>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::WidthHarness;
using symdec::linear::decodePharmacode;
using symdec::linear::kPharmacode;

// Pharmacode widths from bar classes ('n' narrow, 'w' wide): narrow bars half
// as wide as the spaces, wide bars one and a half times.
std::vector<float> PharmacodeWidths(const std::string& bars, float space = 6.0f) {
    std::vector<float> widths;
    for (char c : bars) {
        if (!widths.empty()) widths.push_back(space);
        widths.push_back(c == 'w' ? 1.5f * space : 0.5f * space);
    }
    return widths;
}

// Pharmacode bar classes of a value, first bar first (the value's own rule:
// n = 2n' + 1 with a narrow bar, n = 2n' + 2 with a wide bar).
std::string BarsOf(long value) {
    std::string bars;
    while (value > 0) {
        const bool wide = value % 2 == 0;
        bars.insert(bars.begin(), wide ? 'w' : 'n');
        value = (value - (wide ? 2 : 1)) / 2;
    }
    return bars;
}

struct PharmacodeCase {
    const char* name;
    std::string bars;
    int option;
    bool rightToLeft;  // the scan line runs toward smaller x
    const char* expected;
};

class PharmacodeCases : public testing::TestWithParam<PharmacodeCase> {};

TEST_P(PharmacodeCases, DecodesValue) {
    const PharmacodeCase& c = GetParam();
    WidthHarness h;
    h.options.pharmacodeOption = c.option;
    h.Load(PharmacodeWidths(c.bars));
    if (c.rightToLeft)
        h.SetScanLine(300, 50, 0, 60);
    else
        h.SetScanLine(0, 60, 300, 50);
    ASSERT_EQ(h.Run(decodePharmacode), kPharmacode);
    EXPECT_EQ(h.Text(), c.expected);
    EXPECT_EQ(h.checkOk, 1);
    EXPECT_EQ(h.decodability, 1.0f);
    EXPECT_EQ(h.Segment().symbolFirstElement, 0);
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(2 * c.bars.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PharmacodeCases,
    testing::Values(PharmacodeCase{"ThreeNarrow", "nnn", 0, false, "7"},
                    PharmacodeCase{"ThreeWide", "www", 0, false, "14"},
                    PharmacodeCase{"NarrowWideNarrow", "nwn", 0, false, "9"},
                    PharmacodeCase{"SmallestOfThreeBars", BarsOf(7), 0, false, "7"},
                    PharmacodeCase{"Largest", BarsOf(131070), 0, false, "131070"},
                    // Read from the other end: the first bar weighs 1.
                    PharmacodeCase{"RightToLeftScan", "nnw", 0, true, "11"},
                    PharmacodeCase{"OptionTwo", "nnw", 2, false, "11"},
                    PharmacodeCase{"OptionTwoRightToLeft", "nnw", 2, true, "8"},
                    // Options 1 and 3 look at y: the line runs upward.
                    PharmacodeCase{"OptionOne", "nnw", 1, false, "11"},
                    PharmacodeCase{"OptionThree", "nnw", 3, false, "8"},
                    PharmacodeCase{"BothReadings", "nnw", 4, false, "8 11"},
                    PharmacodeCase{"BothReadingsByY", "nww", 5, false, "13 10"}),
    [](const testing::TestParamInfo<PharmacodeCase>& info) { return std::string(info.param.name); });

TEST(Pharmacode, ValueRoundTrip) {
    WidthHarness h;
    for (long value : {7L, 14L, 15L, 100L, 1234L, 65535L, 65536L, 131069L}) {
        h.Load(PharmacodeWidths(BarsOf(value)));
        h.SetScanLine(0, 0, 400, 0);
        ASSERT_EQ(h.Run(decodePharmacode), kPharmacode) << value;
        EXPECT_EQ(h.Text(), std::to_string(value));
    }
}

TEST(Pharmacode, RejectsWidthsThatAreNoPharmacode) {
    WidthHarness h;
    h.Load(PharmacodeWidths("nn"));  // 3 elements (the values 3 to 6)
    EXPECT_EQ(h.Run(decodePharmacode), -1);
    h.Load(PharmacodeWidths("nwnwnwnwnwnwnwnwn"));  // 33 elements
    EXPECT_EQ(h.Run(decodePharmacode), -1);
    // Element 0 must be a bar.
    h.Load(PharmacodeWidths("nnn"), true, 0, false);
    EXPECT_EQ(h.Run(decodePharmacode), -1);

    // Uneven spaces.
    auto uneven = PharmacodeWidths("nnnn");
    uneven[3] *= 2.5f;
    h.Load(uneven);
    EXPECT_EQ(h.Run(decodePharmacode), -1);
    // Uneven wide bars.
    auto wide = PharmacodeWidths("wnw");
    wide[4] *= 1.5f;
    h.Load(wide);
    EXPECT_EQ(h.Run(decodePharmacode), -1);
    // A bar too thin to classify rejects the segment.
    auto thin = PharmacodeWidths("nnn");
    thin[2] = 1.0f;
    h.Load(thin);
    EXPECT_EQ(h.Run(decodePharmacode), -1);
}

}  // namespace
