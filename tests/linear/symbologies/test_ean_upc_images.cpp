// EAN-13, UPC-A, EAN-8, UPC-E and the add-on forms rendered with libzint and
// decoded through the linear family's C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/render_decode.h"

namespace {

using lineartest::RenderedCase;

struct ImageCase {
    const char* name;
    RenderedCase render;
    const char* identifier;
    const char* text;
};

symtest::Placement At(double angle, double module = 2.5) {
    return {.moduleSize = module, .quietZone = 12.0, .angleDegrees = angle};
}

// libzint's option_2 of EAN/UPC symbols is the add-on gap in modules.
symtest::SymbolSpec WithAddOn(int symbology, const char* data, int gap) {
    return {.symbology = symbology, .data = data, .option2 = gap};
}

class EanUpcImages : public testing::TestWithParam<ImageCase> {};

TEST_P(EanUpcImages, Decodes) {
    const ImageCase& c = GetParam();
    const auto reads = lineartest::RenderAndDecode(c.render);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, c.identifier);
    EXPECT_EQ(reads[0].text, c.text);
    EXPECT_EQ(reads[0].status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EanUpcImages,
    testing::Values(
        ImageCase{"Ean13", {{BARCODE_EANX, "590123412345"}, At(15)}, "]E0", "5901234123457"},
        ImageCase{"UpcA", {{BARCODE_UPCA, "03600029145"}, At(100)}, "]E0", "0036000291452"},
        ImageCase{"Ean8", {{BARCODE_EANX, "9638507"}, At(200)}, "]E4", "96385074"},
        ImageCase{"UpcEExpanded", {{BARCODE_UPCE, "123456"}, At(0)}, "]E0", "012345000065"},
        ImageCase{"UpcECompact", {{BARCODE_UPCE, "123456"}, At(135), {}, {}, 0}, "]E0", "01234565"},
        ImageCase{"Ean13AddOn2Gap7", {WithAddOn(BARCODE_EANX, "590123412345+12", 7), At(0)}, "]E3", "590123412345712"},
        // Rotated a half turn, the scan meets the add-on first.
        ImageCase{"Ean13AddOn5Gap12AddOnFirst", {WithAddOn(BARCODE_EANX, "978020137962+52495", 12), At(180)}, "]E3",
                  "978020137962452495"},
        ImageCase{"Ean13AddOn5Gap9", {WithAddOn(BARCODE_EANX, "978020137962+90000", 9), At(60)}, "]E3",
                  "978020137962490000"},
        ImageCase{"UpcEAddOn2Gap10", {WithAddOn(BARCODE_UPCE, "123456+07", 10), At(270)}, "]E3", "01234500006507"},
        // The add-on form reports the twelve-digit expansion whatever the option.
        ImageCase{"UpcEAddOn5Gap7AddOnFirst", {WithAddOn(BARCODE_UPCE, "042100+12345", 7), At(180), {}, {}, 0}, "]E3",
                  "00400000210112345"}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

}  // namespace
