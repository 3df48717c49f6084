// End-to-end decoding of rendered PDF417 symbols through the C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include <cmath>
#include <string>
#include <vector>

#include "pdf417/pdf417_decoder.h"
#include "support/renderer.h"

namespace {

using pdf417test::Decoder;
using symtest::EncodedSymbol;
using symtest::Placement;
using symtest::SymbolSpec;

EncodedSymbol Symbol(const std::string& data, int columns, int level, bool compact = false) {
    SymbolSpec spec;
    spec.symbology = compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
    spec.data = data;
    spec.option1 = level;
    spec.option2 = columns;
    return symtest::Encode(spec);
}

double Distance(const symtest::Point& a, double row, double column) { return std::hypot(a.y - row, a.x - column); }

// The reported corners against the module grid's: the start-pattern side at
// the first row, at the last row, then the stop side at the last and the
// first row, each within `tolerance` pixels.
void ExpectCorners(const Pdf417ResultView& view, const symtest::RenderedSymbol& truth, double tolerance) {
    const int order[4] = {0, 3, 2, 1};  // grid corners: top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(Distance(truth.corners[order[i]], view.corners[2 * i], view.corners[2 * i + 1]), tolerance)
            << "corner " << i;
    }
}

struct RenderCase {
    double moduleSize;
    double angle;
    int columns;
    int level;
};

class ModuleSizesAndOrientations : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ModuleSizesAndOrientations, DecodeToTheirText) {
    const RenderCase c = GetParam();
    const EncodedSymbol symbol = Symbol("PDF417 rendered at " + std::to_string(c.moduleSize) + " px, " +
                                            std::to_string(static_cast<int>(c.angle)) + " degrees",
                                        c.columns, c.level);
    Placement at;
    at.moduleSize = c.moduleSize;
    at.quietZone = 2;
    at.angleDegrees = c.angle;
    symtest::Effects fx;
    fx.blurSigma = 0.1 * c.moduleSize;
    fx.noiseSigma = 2;
    symtest::Scene scene = symtest::Render(symbol, at, fx);
    const Pdf417Options options = {1, 0, 0, 2, 0, 0, c.moduleSize < 2 ? 1 : 2};
    Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
    ASSERT_EQ(decoder.Decode(scene.image), 1) << decoder.Result()->message;
    EXPECT_EQ(decoder.Text(), symbol.text);
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_EQ(view.code, 0);
    EXPECT_STREQ(view.message, "OK");
    EXPECT_EQ(view.located, 1);
    EXPECT_EQ(view.dataColumns, c.columns);
    EXPECT_EQ(view.ecLevel, c.level);
    EXPECT_EQ(view.text, view.text2);
    ExpectCorners(view, scene.symbols[0], 2 * c.moduleSize + 2);
}

INSTANTIATE_TEST_SUITE_P(Renders, ModuleSizesAndOrientations,
                         ::testing::Values(RenderCase{1, 0, 3, 2}, RenderCase{1.5, 180, 4, 1}, RenderCase{2, 90, 5, 3},
                                           RenderCase{3, 270, 2, 0}, RenderCase{4, 20, 6, 4}, RenderCase{6, -20, 3, 2},
                                           RenderCase{2.5, 110, 4, 5}, RenderCase{3.5, 200, 8, 2},
                                           RenderCase{5, 250, 1, 3}));

TEST(Decoding, CompactSymbolReportsItsComputedStopSide) {
    const EncodedSymbol symbol = Symbol("Compact PDF417 has no right row indicators", 4, 2, true);
    Placement at;
    at.moduleSize = 3;
    at.quietZone = 2;
    symtest::Scene scene = symtest::Render(symbol, at);
    Decoder decoder(scene.image.Height(), scene.image.Width());
    ASSERT_EQ(decoder.Decode(scene.image), 1);
    EXPECT_EQ(decoder.Text(), symbol.text);
    // The stop side lies (columns + 2) codewords from the start side.
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_NEAR(view.corners[7] - view.corners[1], (4 + 2) * 17 * 3, 3);
    EXPECT_NEAR(view.corners[5] - view.corners[3], (4 + 2) * 17 * 3, 3);
}

TEST(Decoding, TwoSymbolsWithRoomForThree) {
    const EncodedSymbol first = Symbol("The first of two symbols", 3, 2);
    const EncodedSymbol second = Symbol("And here is the second one", 4, 3);
    Placement a, b;
    a.moduleSize = b.moduleSize = 3;
    a.centerX = 300, a.centerY = 120;
    b.centerX = 300, b.centerY = 380;
    b.angleDegrees = 180;
    symtest::Effects fx;
    fx.width = 640;
    fx.height = 500;
    symtest::Scene scene = symtest::Render({{first, a}, {second, b}}, fx);
    const Pdf417Options options = {3, 2, 0, 2, 0, 0, 2};
    Decoder decoder(500, 640, &options);
    ASSERT_EQ(decoder.Decode(scene.image), 2);
    std::vector<std::string> texts{decoder.Text(0), decoder.Text(1)};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"And here is the second one", "The first of two symbols"}));
    EXPECT_EQ(decoder.Info()->count, 2);
    EXPECT_EQ(decoder.Result(2), nullptr);  // not below the count
}

TEST(Decoding, UpsideDownGivesTheSameTextAndItsOwnCornerOrder) {
    const EncodedSymbol symbol = Symbol("Turned around", 3, 2);
    for (const double angle : {0.0, 180.0}) {
        Placement at;
        at.moduleSize = 3;
        at.angleDegrees = angle;
        symtest::Scene scene = symtest::Render(symbol, at);
        Decoder decoder(scene.image.Height(), scene.image.Width());
        ASSERT_EQ(decoder.Decode(scene.image), 1) << angle;
        EXPECT_EQ(decoder.Text(), symbol.text);
        ExpectCorners(*decoder.Result(), scene.symbols[0], 8);
    }
}

// Rows taller than 10 modules, or lower than half a module, are refused.
TEST(Decoding, RowHeightOutsideHalfToTenModulesIsAGeometryError) {
    for (const double rowHeight : {12.0, 0.4}) {
        EncodedSymbol symbol = Symbol("Row height", 3, 1);
        for (int r = 0; r < symbol.matrix.Rows(); ++r) symbol.matrix.SetRowHeight(r, rowHeight);
        Placement at;
        at.moduleSize = rowHeight < 1 ? 6 : 2;
        symtest::Scene scene = symtest::Render(symbol, at);
        const Pdf417Options options = {1, 2, 0, 2, 0, 0, 1};
        Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
        EXPECT_EQ(decoder.Decode(scene.image), 0) << rowHeight;
        EXPECT_EQ(decoder.Result()->code, -13) << rowHeight;
        EXPECT_STREQ(decoder.Result()->message, "Geometry Error");
    }
}

// A dark band on the symbol's top edge stretches the outline over rows that
// are not there: the first reading, with evenly spaced rows, fails; the
// second places the rows by the row-position line of the left indicators.
TEST(Decoding, SecondReadingPlacesRowsByTheirIndicators) {
    const EncodedSymbol symbol = Symbol("Indicators", 3, 2);
    symtest::ModuleMatrix banded(symbol.matrix.Rows() + 1, symbol.matrix.Columns());
    banded.SetRowHeight(0, 12);
    for (int c = 0; c < banded.Columns(); ++c) banded.SetDark(0, c, true);
    for (int r = 0; r < symbol.matrix.Rows(); ++r) {
        banded.SetRowHeight(r + 1, symbol.matrix.RowHeight(r));
        for (int c = 0; c < banded.Columns(); ++c) banded.SetDark(r + 1, c, symbol.matrix.Dark(r, c));
    }
    EncodedSymbol withBand = symbol;
    withBand.matrix = banded;
    Placement at;
    at.moduleSize = 3;
    symtest::Scene scene = symtest::Render(withBand, at);
    for (const int mode : {1, 2}) {  // mode 1: no second reading; mode 2: with it
        const Pdf417Options options = {1, mode, 0, 2, 0, 0, 2};
        Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
        symtest::Image image = scene.image;
        const int count = decoder.Decode(image);
        EXPECT_EQ(count, mode == 2 ? 1 : 0) << "mode " << mode;
        if (count == 1) {
            EXPECT_EQ(decoder.Text(), symbol.text);
        }
    }
}

}  // namespace
