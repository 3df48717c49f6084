// The single-line strategies (option field 20) through the C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include <string>

#include "linear/support/linear_decode.h"
#include "support/renderer.h"

namespace {

using lineartest::Decoder;

symtest::Scene RenderScene(const symtest::SymbolSpec& spec, symtest::Placement at = {.moduleSize = 2.5, .quietZone = 12.0},
                           int width = 640, int height = 400) {
    return symtest::Render(symtest::Encode(spec), at,
                           {.width = width, .height = height, .blurSigma = 0.5, .noiseSigma = 2.0, .seed = 3});
}

bool GradingIsZero(const LinearResult& r) {
    const float* values = &r.grading.profile[0];
    for (int k = 0; k < 27; ++k)
        if (values[k] != 0.0f) return false;
    return true;
}

struct StrategyCase {
    const char* name;
    int strategy;
    symtest::SymbolSpec spec;
    double angle;
    const char* identifier;
    const char* text;
    int selection = -1;  // option field 1
};

class SingleLineStrategies : public testing::TestWithParam<StrategyCase> {};

// With grading on, results of these strategies carry no grading values.
TEST_P(SingleLineStrategies, DecodeAxisAlignedSymbols) {
    const StrategyCase& c = GetParam();
    auto scene = RenderScene(c.spec, {.moduleSize = 2.5, .quietZone = 12.0, .angleDegrees = c.angle});
    Decoder decoder;
    const auto reads = decoder.Decode(scene.image, decoder.Options([&c](LinearOptions& o) {
        o.scanStrategy = c.strategy;
        o.grading = 1;
        o.symbology = c.selection;
    }));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, c.identifier);
    EXPECT_EQ(reads[0].text, c.text);
    EXPECT_EQ(reads[0].status, 0);
    EXPECT_TRUE(GradingIsZero(reads[0].record));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleLineStrategies,
    testing::Values(StrategyCase{"ACode39", 1, {BARCODE_CODE39, "FAST LINE"}, 0, "]A0", "FAST LINE"},
                    StrategyCase{"BCode39", 2, {BARCODE_CODE39, "FAST LINE"}, 90, "]A0", "FAST LINE"},
                    StrategyCase{"ACode128", 1, {BARCODE_CODE128, "single line"}, 270, "]C0", "single line"},
                    StrategyCase{"BInterleaved", 2, {BARCODE_C25INTER, "00012345678905"}, 0, "]I1", "00012345678905"},
                    StrategyCase{"AEan13AddOn", 1, {BARCODE_EANX, "590123412345+12"}, 180, "]E3", "590123412345712"},
                    StrategyCase{"BUpcE", 2, {BARCODE_UPCE, "123456"}, 180, "]E0", "012345000065"},
                    StrategyCase{"ACode93", 1, {BARCODE_CODE93, "Fast 93"}, 90, "]X0", "Fast 93"},
                    StrategyCase{"BCodabar", 2, {BARCODE_CODABAR, "C40156D"}, 270, "]F0", "C40156D"},
                    // The add-on forms alone (by their mask bits), with a gap
                    // wide enough to cut the line.
                    StrategyCase{"AEan13AddOnAlone", 1, {.symbology = BARCODE_EANX, .data = "590123412345+52495", .option2 = 12},
                                 0, "]E3", "590123412345752495", 0x400000},
                    StrategyCase{"AUpcEAddOnAloneAddOnFirst", 1, {.symbology = BARCODE_UPCE, .data = "123456+07", .option2 = 12},
                                 180, "]E3", "01234500006507", 0x800000}),
    [](const testing::TestParamInfo<StrategyCase>& info) { return std::string(info.param.name); });

// Strategy A walks the region of interest; B walks whole rows and columns.
TEST(SingleLineStrategies, RegionOfInterest) {
    auto scene = RenderScene({BARCODE_CODE39, "OUTSIDE"}, {.moduleSize = 2.5, .quietZone = 12.0, .centerX = 200.0});
    Decoder decoder;
    auto withRegion = [](int strategy) {
        return [strategy](LinearOptions& o) {
            o.scanStrategy = strategy;
            o.roiFirstColumn = 420;
            o.roiLastColumn = 639;
        };
    };
    EXPECT_TRUE(decoder.Decode(scene.image, decoder.Options(withRegion(1))).empty());
    const auto reads = decoder.Decode(scene.image, decoder.Options(withRegion(2)));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "OUTSIDE");
}

// More than one result asked for, or Pharmacode alone: the raster scan runs
// (its results are graded).
TEST(SingleLineStrategies, RasterScanServesOtherRequests) {
    Decoder decoder;
    auto code39 = RenderScene({BARCODE_CODE39, "RASTER"});
    auto reads = decoder.Decode(code39.image, decoder.Options([](LinearOptions& o) {
        o.scanStrategy = 1;
        o.maxResults = 2;
    }));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(GradingIsZero(reads[0].record));

    auto pharmacode = RenderScene({.symbology = BARCODE_PHARMA, .data = "1234", .height = 16.0f},
                                  {.moduleSize = 3.0, .quietZone = 8.0, .centerX = 250.0});
    reads = decoder.Decode(pharmacode.image, decoder.Options([](LinearOptions& o) {
        o.scanStrategy = 2;
        o.symbology = LINEAR_PHARMACODE;
    }));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "1234");
}

// A read stands only when a parallel line agrees. Coarse lines every pixel
// find the bars' direction on bars two rows high; the parallel lines lie 2,
// 4, 6 ... pixels away.
TEST(SingleLineStrategies, ConfirmedOnTwoLines) {
    Decoder decoder;
    LinearOptionSet* strategyA = decoder.Options([](LinearOptions& o) {
        o.scanStrategy = 1;
        o.scanLineDistance = 1;
    });
    for (const int rows : {2, 6}) {
        symtest::Image image(400, 40, 220);
        const auto symbol = symtest::Encode({BARCODE_CODE39, "TALL"});
        for (int c = 0; c < symbol.matrix.Columns(); ++c)
            if (symbol.matrix.Dark(0, c))
                for (int y = 20; y < 20 + rows; ++y)
                    for (int x = 60 + 2 * c; x < 62 + 2 * c; ++x) image.At(x, y) = 30;
        const auto reads = decoder.Decode(image, strategyA);
        EXPECT_EQ(reads.size(), rows == 2 ? 0u : 1u) << rows;
        EXPECT_EQ(GetL_ImageInfo(strategyA)->status, rows == 2 ? 2 : 0);
    }
}

// A Code 39 read of one data character whose check fails is never accepted;
// "0" is its own check character.
TEST(SingleLineStrategies, SingleCharacterCode39) {
    Decoder decoder;
    LinearOptionSet* strategyA = decoder.Options([](LinearOptions& o) { o.scanStrategy = 1; });
    auto unchecked = RenderScene({BARCODE_CODE39, "A"});
    EXPECT_TRUE(decoder.Decode(unchecked.image, strategyA).empty());
    auto checked = RenderScene({BARCODE_CODE39, "0"});
    const auto reads = decoder.Decode(checked.image, strategyA);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "0");
}

}  // namespace
