#include <gtest/gtest.h>
#include <zint.h>

#include <limits>

#include "linear/symbologies/width_harness.h"

namespace {

using lineartest::ModuleWidths;
using lineartest::WidthHarness;
using namespace symdec::linear;

constexpr float kModule = 3.0f;

std::vector<float> Widths(int symbology, const std::string& data, int addOnGap = 0) {
    return lineartest::Scaled(ModuleWidths(symbology, data, addOnGap), kModule);
}

// Replaces the four elements at `position` by those of `donor` there.
std::vector<float> WithDigitFrom(std::vector<float> widths, const std::vector<float>& donor, int position) {
    std::copy(donor.begin() + position, donor.begin() + position + 4, widths.begin() + position);
    return widths;
}

struct EanCase {
    const char* name;
    SymbologyDecoder decoder;
    int symbology;      // libzint
    const char* data;   // libzint input
    int addOnGap;       // libzint option_2 for EAN/UPC: add-on gap in modules
    int additionOption; // UPC-E output form
    bool reversed;
    int expectedValue;
    const char* expected;
};

class EanCases : public testing::TestWithParam<EanCase> {};

TEST_P(EanCases, DecodesSymbol) {
    const EanCase& c = GetParam();
    auto widths = Widths(c.symbology, c.data, c.addOnGap);
    if (c.reversed) widths = lineartest::Reversed(widths);
    WidthHarness h;
    h.options.additionOption = c.additionOption;
    h.Load(widths);
    ASSERT_EQ(h.Run(c.decoder), c.expectedValue);
    EXPECT_EQ(h.Text(), c.expected);
    EXPECT_EQ(h.checkOk, 1);
    EXPECT_EQ(h.Segment().readReversed, c.reversed);
    EXPECT_EQ(h.Segment().symbolFirstElement, 0);
    EXPECT_EQ(h.Segment().symbolLastElement, static_cast<int>(widths.size()));
    EXPECT_GT(h.decodability, 0.85f);  // 13/15 for an ambiguous digit
}

INSTANTIATE_TEST_SUITE_P(
    Table, EanCases,
    testing::Values(
        EanCase{"Ean13", decodeEan13, BARCODE_EANX, "590123412345", 0, 1, false, kEan13, "5901234123457"},
        EanCase{"Ean13Reversed", decodeEan13, BARCODE_EANX, "590123412345", 0, 1, true, kEan13, "5901234123457"},
        EanCase{"UpcA", decodeEan13, BARCODE_UPCA, "03600029145", 0, 1, false, kEan13, "0036000291452"},
        // 1 and 7, and 2 and 8, in both number sets at nominal widths.
        EanCase{"OnesAndSevens", decodeEan13, BARCODE_EANX, "917281728172", 0, 1, true, kEan13, "9172817281727"},
        EanCase{"Ean8", decodeEan8, BARCODE_EANX, "9638507", 0, 1, false, kEan8, "96385074"},
        EanCase{"Ean8Reversed", decodeEan8, BARCODE_EANX, "1728172", 0, 1, true, kEan8, "17281720"},
        EanCase{"UpcEExpanded", decodeUpcE, BARCODE_UPCE, "123456", 0, 1, false, kUpcE, "012345000065"},
        EanCase{"UpcECompact", decodeUpcE, BARCODE_UPCE, "123456", 0, 0, false, kUpcE, "01234565"},
        EanCase{"UpcEReversed", decodeUpcE, BARCODE_UPCE, "042100", 0, 1, true, kUpcE, "004000002101"},
        EanCase{"UpcECompactReversed", decodeUpcE, BARCODE_UPCE, "654323", 0, 0, true, kUpcE, "06543236"},
        EanCase{"Ean13AddOn2", decodeEan13AddOn, BARCODE_EANX, "590123412345+12", 7, 1, false, kEan13AddOn,
                "590123412345712"},
        EanCase{"Ean13AddOn2First", decodeEan13AddOn, BARCODE_EANX, "590123412345+97", 12, 1, true,
                kEan13AddOn, "590123412345797"},
        EanCase{"Ean13AddOn5", decodeEan13AddOn, BARCODE_EANX, "978020137962+52495", 9, 1, false,
                kEan13AddOn, "978020137962452495"},
        EanCase{"Ean13AddOn5First", decodeEan13AddOn, BARCODE_EANX, "978020137962+90000", 10, 1, true,
                kEan13AddOn, "978020137962490000"},
        // The add-on form always reports the twelve-digit expansion.
        EanCase{"UpcEAddOn2", decodeUpcEAddOn, BARCODE_UPCE, "123456+07", 7, 0, false, kUpcEAddOn,
                "01234500006507"},
        EanCase{"UpcEAddOn2First", decodeUpcEAddOn, BARCODE_UPCE, "123456+07", 11, 1, true, kUpcEAddOn,
                "01234500006507"},
        EanCase{"UpcEAddOn5First", decodeUpcEAddOn, BARCODE_UPCE, "042100+12345", 12, 1, true, kUpcEAddOn,
                "00400000210112345"}),
    [](const testing::TestParamInfo<EanCase>& info) { return std::string(info.param.name); });

TEST(Ean, WrongCheckDigit) {
    // The check digit position of "...457" given the widths of a "4".
    const auto wrong = WithDigitFrom(Widths(BARCODE_EANX, "590123412345"), Widths(BARCODE_EANX, "590123412346"), 52);
    WidthHarness h;
    h.Load(wrong);
    EXPECT_EQ(h.Run(decodeEan13), -1);

    const auto wrong8 = WithDigitFrom(Widths(BARCODE_EANX, "9638507"), Widths(BARCODE_EANX, "9638508"), 36);
    h.Load(wrong8);
    ASSERT_EQ(h.Run(decodeEan8), kEan8);
    EXPECT_EQ(h.checkOk, 0);

    // With an add-on the main symbol's wrong check digit only clears the flag.
    const auto wrongWithAddOn = WithDigitFrom(Widths(BARCODE_EANX, "590123412345+12"),
                                              Widths(BARCODE_EANX, "590123412346+12"), 52);
    h.Load(wrongWithAddOn);
    ASSERT_EQ(h.Run(decodeEan13AddOn), kEan13AddOn);
    EXPECT_EQ(h.Text(), "590123412345412");
    EXPECT_EQ(h.checkOk, 0);
}

TEST(Ean, SegmentLengthRules) {
    const auto ean13 = Widths(BARCODE_EANX, "590123412345");
    WidthHarness h;
    h.Load(lineartest::Padded(ean13, 0, 1, kModule), true, 0);  // 60 elements
    EXPECT_EQ(h.Run(decodeEan13), -1);
    // Two elements of slack on each side are found by the centred search.
    h.Load(lineartest::Padded(ean13, 2, 2, kModule), true, 2);
    ASSERT_EQ(h.Run(decodeEan13), kEan13);
    EXPECT_EQ(h.Segment().symbolFirstElement, 2);
    h.Load(lineartest::Padded(ean13, 2, 2, kModule), true, 1);
    EXPECT_EQ(h.Run(decodeEan13), -1);
    // Any start offset allowed, up to the largest the option field holds.
    h.Load(lineartest::Padded(ean13, 2, 2, kModule), true, std::numeric_limits<int>::max());
    EXPECT_EQ(h.Run(decodeEan13), kEan13);

    const auto upce = Widths(BARCODE_UPCE, "123456");
    h.Load(lineartest::Padded(upce, 0, 1, kModule), true, 0);  // 34 elements
    EXPECT_EQ(h.Run(decodeUpcE), -1);
    h.Load(lineartest::Padded(upce, 0, 6, kModule), false, 0);  // trimmed to 33
    ASSERT_EQ(h.Run(decodeUpcE), kUpcE);
    EXPECT_EQ(h.Text(), "012345000065");
}

TEST(Ean, UpcENumberSystemOneIsNotDecoded) {
    WidthHarness h;
    h.Load(Widths(BARCODE_UPCE, "1123456"));
    EXPECT_EQ(h.Run(decodeUpcE), -1);
}

TEST(Ean, AddOnRules) {
    WidthHarness h;
    // 73..90 elements hold a two-digit add-on, 91 or more a five-digit one.
    const auto two = Widths(BARCODE_EANX, "590123412345+12");
    auto followed = lineartest::Padded(two, 0, 10, kModule);
    followed[two.size()] = 8 * kModule;  // the add-on's quiet zone
    h.Load(followed, true, -1);
    ASSERT_EQ(h.Run(decodeEan13AddOn), kEan13AddOn);
    EXPECT_EQ(h.Text(), "590123412345712");
    // A five-digit add-on cut short after its second digit is not read as a
    // two-digit one (the next element is an add-on separator, not a quiet zone).
    const auto five = Widths(BARCODE_EANX, "590123412345+11111");  // "11" passes the two-digit parity
    h.Load({five.begin(), five.begin() + 80}, true, -1);
    EXPECT_EQ(h.Run(decodeEan13AddOn), -1);
    // A positive start offset is not accepted.
    h.Load(two, true, 1);
    EXPECT_EQ(h.Run(decodeEan13AddOn), -1);

    // "12" drawn with the number sets of "14" (B A) fails the parity check.
    const auto wrongParity =
        WithDigitFrom(Widths(BARCODE_EANX, "590123412345+14"), two, 60 + 3 + 6);
    h.Load(wrongParity);
    EXPECT_EQ(h.Run(decodeEan13AddOn), -1);
    // So does the UPC-E add-on form.
    const auto upceWrongParity =
        WithDigitFrom(Widths(BARCODE_UPCE, "123456+14"), Widths(BARCODE_UPCE, "123456+12"), 34 + 3 + 6);
    h.Load(upceWrongParity);
    EXPECT_EQ(h.Run(decodeUpcEAddOn), -1);

    // The plain decoders do not take the add-on segment with a fixed start.
    h.Load(two, true, 0);
    EXPECT_EQ(h.Run(decodeEan13), -1);
}

}  // namespace
