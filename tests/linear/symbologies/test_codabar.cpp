/*
 * Checks the Codabar decoder on element widths built from encoded symbols at three pixels per
 * module, fed through the width harness. The table cases compare the decoded text, the Luhn check
 * result and the segment's unchecked, reversed and span fields. The other tests cover short
 * symbols searched anywhere and segments that must be rejected.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::ModuleWidths;
using lineartest::WidthHarness;
using symdec::linear::decodeCodabar;

// The Luhn digit that completes `digits` (test data is built to this rule).
char LuhnDigit(const std::string& digits) {
    int sum = 0;
    bool doubled = true;  // the digit just before the check digit is doubled
    // Walks from the rightmost digit, doubling every second digit starting with that one, and
    // takes 9 off a doubled value above 9. For "4015": 5 doubles to 10, less 9 gives 1; then come
    // 1, 0 and 4. The sum is 6, so the check digit is (10 - 6) % 10 = 4.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
        int d = *it - '0';
        if (doubled && (d *= 2) > 9) d -= 9;
        sum += d;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

struct CodabarCase {
    const char* name;
    std::string data;  // start and stop letters included
    bool checkRequired;
    bool reversed;
    int checkOk;
};

class CodabarCases : public testing::TestWithParam<CodabarCase> {};

TEST_P(CodabarCases, DecodesSymbol) {
    const CodabarCase& c = GetParam();
    auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, c.data), 3.0f);
    if (c.reversed) widths = lineartest::Reversed(widths);
    WidthHarness h;
    h.options.codabarCheckRequired = c.checkRequired;
    h.Load(widths);
    // A full decode gives 3 from the harness run; a rejected one gives -1.
    ASSERT_EQ(h.Run(decodeCodabar), 3);
    EXPECT_EQ(h.Text(), c.data);
    EXPECT_EQ(h.checkOk, c.checkOk);
    EXPECT_EQ(h.Segment().uncheckedRead, !c.checkRequired);
    EXPECT_EQ(h.Segment().readReversed, c.reversed);
    // The span is given in edge indices, so a symbol filling the segment ends at the number of
    // widths.
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(widths.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CodabarCases,
    testing::Values(CodabarCase{"StartA", "A40156B", false, false, 1},
                    CodabarCase{"StartB", "B-$:/.+C", false, false, 1},
                    CodabarCase{"StartC", "C0123456789D", false, true, 1},
                    CodabarCase{"StartDReversed", "D31117013206375A", false, true, 1},
                    CodabarCase{"LuhnPasses", "A79927398713B", true, false, 1},
                    CodabarCase{"LuhnBuilt", "C" + std::string("4015") + LuhnDigit("4015") + "D", true, true, 1},
                    CodabarCase{"LuhnFails", "A79927398710B", true, false, 0},
                    // A character that is not a digit fails the check.
                    CodabarCase{"LuhnWithDash", "A7992-7398713B", true, false, 0}),
    [](const testing::TestParamInfo<CodabarCase>& info) { return std::string(info.param.name); });

TEST(Codabar, ShortSymbolSearchedAnywhereMustFillSegment) {
    const auto symbol = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "A12B"), 3.0f);
    WidthHarness h;
    h.Load(symbol, true, -1);
    EXPECT_EQ(h.Run(decodeCodabar), 3);
    // Two elements placed before the short "A12B" symbol keep it from filling the segment, so it
    // is rejected.
    h.Load(lineartest::Padded(symbol, 2, 0, 3.0f), true, -1);
    EXPECT_EQ(h.Run(decodeCodabar), -1);
    // A longer symbol may lie anywhere.
    h.Load(lineartest::Padded(lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "A123B"), 3.0f), 2, 0, 3.0f), true,
           -1);
    ASSERT_EQ(h.Run(decodeCodabar), 3);
    EXPECT_EQ(h.Segment().symbolFirstElement, 2);
}

TEST(Codabar, RejectsMalformedSegments) {
    WidthHarness h;
    const auto widths = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "A1B"), 3.0f);
    // Three characters of seven elements each, plus the two gaps between them, make 23 widths. The
    // first 22 leave the stop letter short.
    ASSERT_EQ(widths.size(), 23u);
    h.Load({widths.begin(), widths.begin() + 22});
    EXPECT_EQ(h.Run(decodeCodabar), -1);

    auto stretched = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "A12B"), 3.0f);
    // Elements 8 to 14 are the character "1", which follows "A" and its gap; widening all of them
    // by 1.6 puts them out of scale with the rest of the symbol.
    for (int k = 8; k < 15; ++k) stretched[static_cast<size_t>(k)] *= 1.6f;
    h.Load(stretched);
    EXPECT_EQ(h.Run(decodeCodabar), -1);

    // A start/stop letter seen backwards inside the symbol ends the decode.
    auto mixed = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "A1B"), 3.0f);
    const auto letter = lineartest::Scaled(ModuleWidths(BARCODE_CODABAR, "C1C"), 3.0f);
    // The last seven widths of "C1C", reversed, are its stop letter backwards; they overwrite the
    // data character of "A1B".
    std::copy(letter.rbegin(), letter.rbegin() + 7, mixed.begin() + 8);
    h.Load(mixed);
    EXPECT_EQ(h.Run(decodeCodabar), -1);
}

}  // namespace
