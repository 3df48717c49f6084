/*
 * Checks the synthetic scene renderer against the module matrices of encoded symbols. Most tests
 * render with a Placement (module size, position, angle, mirroring, corner shifts, levels, ink
 * spread) and Effects (canvas, blur, noise, clutter, lighting, seed). They then sample the image
 * at each module's centre from RenderedSymbol::ModuleCentre and compare it with the matrix's Dark
 * flag. Other tests check corner coordinates, byte-identical output per seed, clipping of extreme
 * values, and area-weighted drawing of fractional modules. Most tests share one Data Matrix symbol
 * that is encoded once.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include <cmath>

#include "support/renderer.h"

namespace symtest {
namespace {

// The function-local static is built on the first call only, so every test renders the same square
// Data Matrix without running the encoder again.
const EncodedSymbol& DataMatrix() {
    static const EncodedSymbol symbol = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Test renderer", .option3 = DM_SQUARE});
    return symbol;
}

// floor rounds toward minus infinity, so a point at x = -0.5 maps to pixel -1, where a plain cast
// would give pixel 0.
int PixelAt(const Image& image, Point p) {
    return image.At(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

// Module centres whose pixel does not show the module's colour.
int WrongModules(const Scene& scene, size_t index, bool inverted = false) {
    const RenderedSymbol& s = scene.symbols[index];
    int wrong = 0;
    for (int r = 0; r < s.symbol.matrix.Rows(); ++r)
        for (int c = 0; c < s.symbol.matrix.Columns(); ++c) {
            // Any level below 125 counts as dark. This holds for the default levels and for
            // blurred or noisy pixels that stay on their side of the middle.
            const bool darkPixel = PixelAt(scene.image, s.ModuleCentre(r, c)) < 125;
            // The expected colour is Dark XOR inverted. For example, a dark module drawn inverted
            // must show a light pixel: darkPixel is false and (true != true) is false, so nothing
            // is counted.
            wrong += darkPixel != (s.symbol.matrix.Dark(r, c) != inverted);
        }
    return wrong;
}

// Every scene holds one symbol, so index 0 is checked and any misplaced module makes the count
// non-zero.
TEST(Render, ModulesLandWhereTheTruthSaysUnderAnyGeometry) {
    struct Case {
        Placement placement;
        Effects effects;
    };
    const Case cases[] = {
        {{.moduleSize = 6}, {}},
        {{.moduleSize = 4.3, .angleDegrees = 33}, {.width = 320, .height = 240, .blurSigma = 0.8, .noiseSigma = 5}},
        {{.moduleSize = 5, .angleDegrees = 180, .mirrored = true}, {.width = 300, .height = 300}},
        {{.moduleSize = 7, .centerX = 120, .centerY = 140, .angleDegrees = -70,
          .cornerShift = {Point{-10, 5}, Point{12, -8}, Point{-6, 14}, Point{9, 3}}},
         {.width = 320, .height = 320, .clutter = 1.0, .seed = 3}},
        {{.moduleSize = 5, .inkSpread = 0.3}, {.vignette = 0.3}},
        {{.moduleSize = 5, .inverted = true}, {.illuminationGradient = 0.3, .gradientAngleDegrees = 45}},
    };
    for (const Case& c : cases) {
        const Scene scene = Render(DataMatrix(), c.placement, c.effects);
        EXPECT_EQ(WrongModules(scene, 0, c.placement.inverted), 0);
    }
}

TEST(Render, CornersFollowPlacementAndMirroring) {
    // The symbol is forced square, so its column count also equals its row count.
    const int size = DataMatrix().matrix.Columns();
    const Scene plain = Render(DataMatrix(), {.moduleSize = 3, .quietZone = 2}, {});
    // The canvas is the symbol plus a quiet zone of 2 modules on each side, at 3 px per module, so
    // the symbol starts at 2 × 3 = 6 px.
    ASSERT_EQ(plain.image.Width(), (size + 4) * 3);
    const auto& c = plain.symbols[0].corners;
    EXPECT_NEAR(c[0].x, 6, 1e-9);
    EXPECT_NEAR(c[0].y, 6, 1e-9);
    // Corner 2 lies on the right edge and corner 3 on the bottom edge, each at 6 px plus the
    // symbol's size × 3 px.
    EXPECT_NEAR(c[2].x, 6 + size * 3, 1e-9);
    EXPECT_NEAR(c[3].y, 6 + size * 3, 1e-9);

    // Mirrored: module (0, 0) is drawn at the top right.
    const Scene mirrored = Render(DataMatrix(), {.moduleSize = 3, .quietZone = 2, .mirrored = true}, {});
    const auto& m = mirrored.symbols[0].corners;
    // Mirroring swaps the x of corners 0 and 1.
    EXPECT_NEAR(m[0].x, 6 + size * 3, 1e-9);
    EXPECT_NEAR(m[1].x, 6, 1e-9);

    // A quarter turn clockwise puts the top-left corner at the top right.
    const Scene turned = Render(DataMatrix(), {.moduleSize = 4, .angleDegrees = 90}, {.width = 200, .height = 200});
    const auto& t = turned.symbols[0].corners;
    // With no quiet zone given, the symbol is centred on the 200 × 200 canvas at (100, 100), and
    // its half-size is size × 4 / 2. For size 10, corner 0 moves from (80, 80) to (120, 80) after
    // the turn.
    EXPECT_NEAR(t[0].x, 100 + size * 2, 1e-9);
    EXPECT_NEAR(t[0].y, 100 - size * 2, 1e-9);

    const Scene shifted = Render(DataMatrix(), {.moduleSize = 4, .cornerShift = {Point{5, -3}, Point{}, Point{}, Point{}}},
                                 {.width = 200, .height = 200});
    // The shift is added to the unrotated corner 0 at (100 - 2·size, 100 - 2·size), giving +5 in x
    // and -3 in y.
    EXPECT_NEAR(shifted.symbols[0].corners[0].x, 100 - size * 2 + 5, 1e-9);
    EXPECT_NEAR(shifted.symbols[0].corners[0].y, 100 - size * 2 - 3, 1e-9);
}

TEST(Render, StackedRowsAndSeveralSymbols) {
    const EncodedSymbol pdf = Encode({.symbology = BARCODE_PDF417, .data = "Stacked rows"});
    const EncodedSymbol code128 = Encode({.symbology = BARCODE_CODE128, .data = "ABC", .height = 15});
    // Symbols keep their list order in scene.symbols, so index 1 is the Code 128 symbol tilted by
    // 10 degrees.
    const Scene scene = Render({{pdf, {.moduleSize = 3, .centerX = 200, .centerY = 100}},
                                {code128, {.moduleSize = 3, .centerX = 200, .centerY = 300, .angleDegrees = 10}}},
                               {.width = 400, .height = 400});
    ASSERT_EQ(scene.symbols.size(), 2u);
    EXPECT_EQ(WrongModules(scene, 0), 0);
    EXPECT_EQ(WrongModules(scene, 1), 0);
    // The rendered symbol carries its encoder's ground-truth text.
    EXPECT_EQ(scene.symbols[1].symbol.text, "ABC");
}

// The same Placement and Effects must give identical pixel bytes. Changing only the seed must
// change them, so all randomness comes from the seed.
TEST(Render, SameSeedSameBytes) {
    const Placement at{.moduleSize = 3.7, .angleDegrees = 12};
    const Effects fx{.width = 256, .height = 192, .clutter = 0.7, .blurSigma = 1.2, .noiseSigma = 8, .seed = 42};
    const Image a = Render(DataMatrix(), at, fx).image;
    const Image b = Render(DataMatrix(), at, fx).image;
    EXPECT_EQ(a.Pixels(), b.Pixels());
    Effects other = fx;
    other.seed = 43;
    EXPECT_NE(Render(DataMatrix(), at, other).image.Pixels(), a.Pixels());
}

TEST(Render, HeavyEffectsSaturateInsteadOfWrapping) {
    // Pure black and white with strong noise: values clip at 0 and 255.
    const Placement at{.moduleSize = 8, .darkLevel = 0, .lightLevel = 255};
    const Scene scene = Render(DataMatrix(), at, {.noiseSigma = 60, .seed = 5});
    const RenderedSymbol& s = scene.symbols[0];
    // The sums use long because they add many 0..255 values.
    long darkSum = 0, lightSum = 0, darkCount = 0, lightCount = 0;
    for (int r = 0; r < s.symbol.matrix.Rows(); ++r)
        for (int c = 0; c < s.symbol.matrix.Columns(); ++c) {
            const int v = PixelAt(scene.image, s.ModuleCentre(r, c));
            (s.symbol.matrix.Dark(r, c) ? darkSum : lightSum) += v;
            ++(s.symbol.matrix.Dark(r, c) ? darkCount : lightCount);
        }
    // If the noise wrapped around instead of clipping, noisy dark pixels below 0 would become high
    // values and light ones above 255 would become low values. That would pull the means toward
    // the middle, past 40 and 215.
    EXPECT_LT(darkSum / darkCount, 40);
    EXPECT_GT(lightSum / lightCount, 215);
}

TEST(Render, InkSpreadAndAreaSampling) {
    // A single dark module of 2.5 px: area sampling gives partial pixels;
    // ink spread makes the dark area larger.
    const EncodedSymbol dot{.matrix = ModuleMatrix::FromStrings({"#"})};
    // Background and light level are both 255, so only the module adds to 255 - p. The sum divided
    // by 255 is therefore the dark area in square pixels, with partly covered pixels counting in
    // proportion.
    auto darkness = [&](double spread) {
        const Image image = Render(dot, {.moduleSize = 2.5, .quietZone = 1, .inkSpread = spread, .darkLevel = 0,
                                         .lightLevel = 255}, {.backgroundLevel = 255}).image;
        double sum = 0;
        for (unsigned char p : image.Pixels()) sum += 255 - p;
        return sum / 255.0;  // dark area in pixels
    };
    EXPECT_NEAR(darkness(0.0), 2.5 * 2.5, 0.2);
    // The side grows by spread × moduleSize: 0.4 × 2.5 = 1 px gives a 3.5 px square, and -0.4
    // gives a 1.5 px square.
    EXPECT_NEAR(darkness(0.4), 3.5 * 3.5, 0.3);
    EXPECT_NEAR(darkness(-0.4), 1.5 * 1.5, 0.2);
}

}  // namespace
}  // namespace symtest
