// Result statuses of rendered symbols: check character failed (6), not
// confirmed by enough reads (7), no quiet zone (8).
#include <gtest/gtest.h>
#include <zint.h>

#include <cmath>

#include "linear/symbologies/render_decode.h"

namespace {

using lineartest::RenderedCase;

auto WithOption(int LinearOptions::*field, int value) {
    return [field, value](LinearOptions& o) { o.*field = value; };
}

struct StatusCase {
    const char* name;
    RenderedCase render;
    std::string text;
    int status;
};

class StatusImages : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusImages, ReportsStatus) {
    const StatusCase& c = GetParam();
    const auto reads = lineartest::RenderAndDecode(c.render);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, c.text);
    EXPECT_EQ(reads[0].status, c.status);
}

const symtest::Placement kAxisAligned{.moduleSize = 2.5, .quietZone = 10.0, .angleDegrees = 20.0};
// "ABC" has the check character "X", not "1".
const symtest::SymbolSpec kCode39WrongCheck{BARCODE_CODE39, "ABC1"};
const symtest::SymbolSpec kCodabarWrongCheck{BARCODE_CODABAR, "A79927398710B"};
const symtest::SymbolSpec kInterleavedWrongCheck{BARCODE_C25INTER, "12345678"};

INSTANTIATE_TEST_SUITE_P(
    Table, StatusImages,
    testing::Values(
        StatusCase{"Code39CheckRequired", {kCode39WrongCheck, kAxisAligned, {}, WithOption(&LinearOptions::code39CheckChar, 1)},
                   "ABC1", 6},
        StatusCase{"Code39CheckNotRequired", {kCode39WrongCheck, kAxisAligned}, "ABC1", 0},
        StatusCase{"CodabarCheckRequired",
                   {kCodabarWrongCheck, kAxisAligned, {}, WithOption(&LinearOptions::codabarCheckChar, 1)},
                   "A79927398710B", 6},
        StatusCase{"CodabarCheckNotRequired", {kCodabarWrongCheck, kAxisAligned}, "A79927398710B", 0},
        StatusCase{"InterleavedCheckRequired",
                   {kInterleavedWrongCheck, kAxisAligned, {}, WithOption(&LinearOptions::i25CheckDigit, 1)},
                   "12345678", 6},
        // A label on dark ground with a margin of 12 modules: enough to set
        // the symbol apart, short of the quiet zone of 17 narrow widths the
        // default symbologies ask for.
        StatusCase{"NoQuietZone",
                   {{BARCODE_CODE39, "QUIET"},
                    {.moduleSize = 2.5, .quietZone = 12.0, .angleDegrees = 30.0},
                    {.width = 640, .height = 480, .backgroundLevel = 30, .blurSigma = 0.5, .noiseSigma = 2.0}},
                   "QUIET", 8}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// An Interleaved 2 of 5 symbol whose bars are intact only along a narrow band
// (the outer bars run the full height, so the outline is the whole symbol):
// two reads from neighbouring slot lines agree, which is not confirmation
// enough for this symbology.
TEST(StatusImages, InterleavedReadOnNeighbouringSlotsOnly) {
    const auto symbol = symtest::Encode({.symbology = BARCODE_C25INTER, .data = "12345670", .height = 44.0f});
    const double module = 3.0;
    symtest::Scene scene = symtest::Render(symbol, {.moduleSize = module, .quietZone = 10.0},
                                           {.width = 480, .height = 320, .noiseSigma = 1.0});
    const auto& corners = scene.symbols[0].corners;  // top-left, top-right, bottom-right, bottom-left
    const int left = static_cast<int>(std::ceil(corners[0].x + 1.5 * module));
    const int right = static_cast<int>(std::floor(corners[1].x - 1.5 * module));
    const double top = corners[0].y, height = corners[3].y - corners[0].y;
    // Keep a band of 1.7 slot heights.
    for (int y = 0; y < scene.image.Height(); ++y) {
        const double v = (y + 0.5 - top) / height;
        if (v >= 0.40 && v <= 0.40 + 1.7 / 11) continue;
        for (int x = left; x <= right; ++x) scene.image.At(x, y) = 230;
    }
    lineartest::Decoder decoder;
    // Coarse lines every 4 pixels, so that two of them meet the band.
    const auto reads = decoder.Decode(scene.image, decoder.Options([](LinearOptions& o) { o.scanLineDistance = 4; }));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "12345670");
    EXPECT_EQ(reads[0].status, 7);
}

// An EAN-13 symbol with a valid add-on but a wrong check digit is not
// reported at all, as the plain EAN-13 symbol would not be: a status 6 result
// would hand the caller a wrong number.
TEST(StatusImages, Ean13AddOnWithWrongCheckDigitIsNotReported) {
    auto symbol = symtest::Encode({.symbology = BARCODE_EANX, .data = "590123412345+12", .height = 40.0f});
    // The first digit of the right half (columns 50 to 56), 1, becomes a 2.
    const char two[] = "1101100";
    for (int row = 0; row < symbol.matrix.Rows(); ++row)
        for (int k = 0; k < 7; ++k) symbol.matrix.SetDark(row, 50 + k, two[k] == '1');
    symtest::Scene scene = symtest::Render(symbol, {.moduleSize = 2.5, .quietZone = 12.0, .angleDegrees = 15.0},
                                           lineartest::MildScene());
    lineartest::Decoder decoder;
    EXPECT_TRUE(decoder.Decode(scene.image).empty());
    EXPECT_EQ(GetL_ImageInfo(decoder.Handle())->status, 2);
}

}  // namespace
