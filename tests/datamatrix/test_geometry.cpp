// Grid fit, timing cost, acceptance rules, edge refinement and L
// identification on rendered, binarised symbols and synthetic quadrilaterals.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "datamatrix/candidate_decode.h"
#include "datamatrix/candidate_regions.h"
#include "datamatrix/candidate_search.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/grid_fit.h"
#include "datamatrix/image_access.h"
#include "datamatrix/image_preparation.h"
#include "datamatrix/module_sampling.h"
#include "datamatrix/pattern_grading.h"
#include "datamatrix/refinement.h"
#include "datamatrix/tile_binarisation.h"
#include "support/renderer.h"
#include "symdec64.h"

namespace symdec::dm {
namespace {

class Geometry : public ::testing::Test {
protected:
    void SetUp() override { decoder = Connect_DM_Decoder(600, 600); }
    void TearDown() override { Disconnect_DM_Decoder(&decoder); }

    // Renders, prepares and binarises a symbol as pass 1 would; the
    // candidate is set from the true corners (corner 1 at the L's vertex).
    void Load(const symtest::EncodedSymbol& symbol, const symtest::Placement& at, DmOptions options = {1, 3, 3, 3, 0, 0, 0, 0, 0},
              symtest::Effects effects = {.blurSigma = 0.5, .noiseSigma = 2.0}) {
        scene = symtest::Render(symbol, at, effects);
        Delete_DM_Options(&set);
        set = Create_DM_Options(decoder, &options);
        decoder->options = set->options;
        decoder->current = set;
        decoder->caller = {scene.image.Height(), scene.image.Width(), scene.image.Rows()};
        ASSERT_TRUE(PrepareImage(*decoder));
        StartSearch(*decoder);
        BinariseTiles(*decoder);
        Candidate& c = decoder->candidate;
        const auto& t = scene.symbols[0].corners;  // top-left, top-right, bottom-right, bottom-left
        c.located = {Point{static_cast<float>(t[0].y), static_cast<float>(t[0].x)},
                     Point{static_cast<float>(t[3].y), static_cast<float>(t[3].x)},
                     Point{static_cast<float>(t[2].y), static_cast<float>(t[2].x)},
                     Point{static_cast<float>(t[1].y), static_cast<float>(t[1].x)}};
        c.fit = c.located;
        c.otherCorner3 = c.located[3];
        c.polarity = at.inverted ? kLightOnDark : kDarkOnLight;
        c.stage = kStageThreeCorners;
    }

    float Error(int corner) const {
        const Point p = decoder->candidate.located[static_cast<size_t>(corner)];
        const auto& t = scene.symbols[0].corners;
        static constexpr int kTruth[4] = {0, 3, 2, 1};
        return std::hypot(p.row - static_cast<float>(t[kTruth[corner]].y), p.column - static_cast<float>(t[kTruth[corner]].x));
    }

    DmDecoder* decoder = nullptr;
    DmOptionSet* set = nullptr;
    symtest::Scene scene;
};

symtest::EncodedSymbol Dm(int sizeOption, const std::string& data = "GEOMETRY") {
    return symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = sizeOption});
}

TEST_F(Geometry, ExactFitHasNearZeroCost) {
    Load(Dm(10, "THIRTY-TWO BY THIRTY-TWO"), {.moduleSize = 6.0, .angleDegrees = 0});
    Candidate& c = decoder->candidate;
    ASSERT_TRUE(BuildTransform(c.fit, c.transform));
    EXPECT_LT(TimingCost(*decoder, 32, 32, 0, 0, false), 4.0f);
    const float wrongSize = TimingCost(*decoder, 36, 36, 0, 0, false);
    EXPECT_GT(wrongSize, 20.0f);
    // A bound the cost reaches ends the count with the bound; one above it
    // leaves the cost as it is.
    EXPECT_EQ(TimingCost(*decoder, 36, 36, 0, 0, false, 10.0f), 10.0f);
    EXPECT_EQ(TimingCost(*decoder, 36, 36, 0, 0, false, wrongSize), wrongSize);
    EXPECT_EQ(TimingCost(*decoder, 36, 36, 0, 0, false, wrongSize + 0.01f), wrongSize);
    FitGrid(*decoder);
    EXPECT_EQ(c.moduleRows, 32);
    EXPECT_EQ(c.moduleColumns, 32);
    EXPECT_LT(c.gridCost, 4.0f);
    EXPECT_NEAR(c.pitchRows, 6.0f, 0.3f);
}

// 32 x 32 has alignment lines inside the symbol and their cost counts;
// 26 x 26 has none, so painting its middle column over changes nothing.
TEST_F(Geometry, InteriorLinesCountFromThirtyTwoModules) {
    for (int sizeOption : {9, 10}) {
        symtest::EncodedSymbol symbol = Dm(sizeOption);
        const int n = symbol.matrix.Rows();
        Load(symbol, {.moduleSize = 6.0});
        Candidate& c = decoder->candidate;
        ASSERT_TRUE(BuildTransform(c.fit, c.transform));
        const float clean = TimingCost(*decoder, n, n, 0, 0, false);
        for (int r = 0; r < n; ++r) symbol.matrix.SetDark(r, n / 2 - 1, true);
        Load(symbol, {.moduleSize = 6.0});
        ASSERT_TRUE(BuildTransform(c.fit, c.transform));
        const float painted = TimingCost(*decoder, n, n, 0, 0, false);
        if (n == 26) {
            EXPECT_NEAR(painted, clean, 1.0f);
        } else {
            EXPECT_GT(painted, clean + 5.0f);
        }
    }
}

TEST_F(Geometry, LinesLeavingTheImageCostOneHundred) {
    Load(Dm(10), {.moduleSize = 5.0});
    Candidate& c = decoder->candidate;
    for (Point& p : c.fit) p = p * 1.6f;  // most of it beyond the image
    ASSERT_TRUE(BuildTransform(c.fit, c.transform));
    EXPECT_EQ(TimingCost(*decoder, 32, 32, 0, 0, false), 100.0f);
}

TEST_F(Geometry, SizesTriedFollowAreaPitchAndMirror) {
    Load(Dm(1, "12"), {.moduleSize = 4.0, .quietZone = 10.0});
    Candidate& c = decoder->candidate;
    // A quadrilateral of 14 x 14 pixels in the quiet zone (area below
    // 2 x 100) tries no size.
    const Point origin{4.0f, 4.0f};
    c.located = {origin, origin + Point{14, 0}, origin + Point{14, 14}, origin + Point{0, 14}};
    c.fit = c.located;
    FitGrid(*decoder);
    EXPECT_EQ(c.gridCost, 100.0f);

    // A 16 x 48 symbol seen mirrored looks 48 x 16: only mirror 2 or 3 try that size.
    for (int mirror : {1, 3}) {
        Load(Dm(30), {.moduleSize = 4.0, .mirrored = true}, {1, 3, mirror, 3, 0, 0, 0, 0, 0});
        auto& corner = decoder->candidate.located;
        const auto& t = scene.symbols[0].corners;
        // Mirrored, the L's vertex is still the bottom-left module; its arms swap.
        corner = {Point{static_cast<float>(t[2].y), static_cast<float>(t[2].x)}, Point{static_cast<float>(t[3].y), static_cast<float>(t[3].x)},
                  Point{static_cast<float>(t[0].y), static_cast<float>(t[0].x)}, Point{static_cast<float>(t[1].y), static_cast<float>(t[1].x)}};
        decoder->candidate.fit = corner;
        FitGrid(*decoder);
        if (mirror == 3) {
            EXPECT_EQ(decoder->candidate.moduleRows, 48);
            EXPECT_EQ(decoder->candidate.moduleColumns, 16);
            EXPECT_LT(decoder->candidate.gridCost, 10.0f);
        } else {
            EXPECT_GT(decoder->candidate.gridCost, FitThreshold(decoder->candidate.moduleRows, decoder->candidate.moduleColumns, 0));
        }
    }
}

// The fixed-point walks round positions exactly as std::llround does: halves
// away from zero, the doubles just below a half down, huge values and NaN
// through the library.
TEST(FixedPoint, RoundsLikeTheLibrary) {
    const double justBelowHalf = std::nextafter(0.5, 0.0);
    for (double x : {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, justBelowHalf, -justBelowHalf, 1.0 + justBelowHalf,
                     123456.49999, -123456.5, 65536.0 * 1279.75, 4503599627370495.5, 4503599627370497.0, 1e18, -1e18}) {
        EXPECT_EQ(RoundToInt64(x), std::llround(x)) << x;
    }
}

// A region larger than the queue cap: growth queues the cap's worth of cells
// nearest the seed (breadth first) and clears only those; the rest keep their
// bit and are taken by later growths, so no cell is lost to the search.
TEST(RegionGrowth, QueuesAtMostTheCapAndLeavesTheRestSearchable) {
    DmDecoder* decoder = Connect_DM_Decoder(960, 1280);
    ASSERT_NE(decoder, nullptr);
    DmDecoder& d = *decoder;
    d.cellRows = 300;
    d.cellColumns = 400;
    constexpr int kSide = 250;  // rows and columns 1 .. 250: 62 500 cells
    constexpr uint8_t kFeature = 1;
    auto cell = [&](int i, int j) -> uint8_t& { return d.grid[static_cast<size_t>(i) * d.gridColumns + j]; };
    std::fill(d.grid.data(), d.grid.data() + d.grid.size(), uint8_t{0});
    for (int i = 1; i <= kSide; ++i) {
        for (int j = 1; j <= kSide; ++j) cell(i, j) = kFeature | 64;
    }
    const int seed = kSide / 2;
    ASSERT_EQ(GrowRegion(d, seed, seed, kFeature), kMaxRegionCells);
    int farthestQueued = 0;
    for (int k = 0; k < kMaxRegionCells; ++k) {
        const GridCell c = d.regionQueue[static_cast<size_t>(k)];
        EXPECT_EQ(cell(c.i, c.j), 64) << "queued cell " << c.i << "," << c.j << " keeps its bit or was queued twice";
        cell(c.i, c.j) |= 2;  // marks it, so a repeat would be caught above
        farthestQueued = std::max(farthestQueued, std::abs(c.i - seed) + std::abs(c.j - seed));
    }
    int left = 0;
    int nearestLeft = 1 << 20;
    for (int i = 1; i <= kSide; ++i) {
        for (int j = 1; j <= kSide; ++j) {
            if (!(cell(i, j) & kFeature)) continue;
            ++left;
            nearestLeft = std::min(nearestLeft, std::abs(i - seed) + std::abs(j - seed));
        }
    }
    EXPECT_EQ(left, kSide * kSide - kMaxRegionCells);
    EXPECT_LE(farthestQueued, nearestLeft);
    int regrown = 0;
    for (int i = 1; i <= kSide; ++i) {
        for (int j = 1; j <= kSide; ++j) {
            if (cell(i, j) & kFeature) regrown += GrowRegion(d, i, j, kFeature);
        }
    }
    EXPECT_EQ(regrown, left);
    Disconnect_DM_Decoder(&decoder);
}

// Lines wholly inside the image, partly outside and wholly outside count the
// same as sample-by-sample reads that take every position outside as light.
TEST(LineCounts, ClipExactlyAtTheImageBorder) {
    WorkingImage image;
    constexpr int kSize = 9;
    image.pixels.Allocate(kSize * kSize);
    image.rows.Allocate(kSize);
    image.stride = kSize;
    image.height = image.width = kSize;
    image.PointRows(kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) image.Row(r)[c] = (r * 3 + c * 5) % 7 < 4 ? 0 : 255;
    }
    const ColourRange dark = ColourRange::Of(0, 0);
    struct Line {
        Point start;
        Point step;
        int n;
    };
    const Line lines[] = {{{1.5f, 0.5f}, {0.0f, 1.0f}, 8},     {{4.2f, -3.7f}, {0.3f, 0.9f}, 14},
                          {{8.9f, 8.9f}, {-0.7f, -0.7f}, 16}, {{-2.0f, 4.0f}, {1.0f, 0.0f}, 13},
                          {{3.0f, 3.0f}, {0.0f, 0.0f}, 5},    {{-5.0f, -5.0f}, {0.0f, -1.0f}, 6}};
    for (const Line& line : lines) {
        int count = 0;
        for (int i = 0; i < line.n; ++i) {
            const int64_t r = RoundToInt64(line.start.row * 65536.0) + i * RoundToInt64(line.step.row * 65536.0);
            const int64_t c = RoundToInt64(line.start.column * 65536.0) + i * RoundToInt64(line.step.column * 65536.0);
            const bool in = (r >> 16) >= 0 && (r >> 16) < kSize && (c >> 16) >= 0 && (c >> 16) < kSize;
            count += in && image.At(static_cast<int>(r >> 16), static_cast<int>(c >> 16)) == 0;
        }
        EXPECT_EQ(CountAlongLine(image, line.start, line.step, line.n, dark).count, count)
            << line.start.row << "," << line.start.column;
    }
}

TEST(AcceptanceRules, FitThresholdsAndImplausibleDecodes) {
    EXPECT_EQ(FitThreshold(10, 10, 0), 24.0f);
    EXPECT_EQ(FitThreshold(12, 12, 0), 32.0f);
    EXPECT_EQ(FitThreshold(16, 16, 1), 29.0f);
    EXPECT_EQ(FitThreshold(14, 14, 0), 33.0f);
    EXPECT_EQ(FitThreshold(32, 32, 0), 36.0f);
    // A 10 x 10 symbol with two corrections on a grid of cost 15 is rejected, with one accepted.
    EXPECT_FALSE(PlausibleDecode(10, 10, 15.0f, 0, 2));
    EXPECT_TRUE(PlausibleDecode(10, 10, 15.0f, 0, 1));
    // 12 x 12 with three corrections: rejected at cost 29, accepted at 28.
    EXPECT_FALSE(PlausibleDecode(12, 12, 29.0f, 0, 3));
    EXPECT_TRUE(PlausibleDecode(12, 12, 28.0f, 0, 3));
    EXPECT_FALSE(PlausibleDecode(8, 18, 29.0f, 0, 3));
    EXPECT_TRUE(PlausibleDecode(16, 16, 40.0f, 0, 5));
}

// A quadrilateral a few pixels off the symbol is pulled onto its outline.
TEST_F(Geometry, RefinementFindsTheOutline) {
    for (double angle : {0.0, 17.0, 133.0}) {
        Load(Dm(8), {.moduleSize = 5.0, .angleDegrees = angle});
        Candidate& c = decoder->candidate;
        const Point centre = (c.located[0] + c.located[1] + c.located[2] + c.located[3]) * 0.25f;
        const Point moves[4] = {{4, -3}, {-5, 2}, {3, 6}, {-2, -4}};
        for (int i = 0; i < 4; ++i) c.located[static_cast<size_t>(i)] = (c.located[static_cast<size_t>(i)] - centre) * 0.9f + centre + moves[i];
        const float s = 120;
        const float share = decoder->image.darkShare;
        EXPECT_EQ(RefineEdges(*decoder, 1.5f, s / 8, 1.1f * share, 0), 1);
        EXPECT_EQ(RefineEdges(*decoder, 1.6f, s / 4, 1.1f * share, 0), 1);
        EXPECT_EQ(RefineEdges(*decoder, 1.0f, 20, 1.1f * share, 0), 1);
        EXPECT_EQ(RefineEdges(*decoder, 0.6f, 10, 1.1f * share, 0), 1);
        RefineEdges(*decoder, 0.2f, 0.7f, share, 0);
        for (int i = 0; i < 4; ++i) EXPECT_LT(Error(i), 3.0f) << angle << " corner " << i;
    }
}

TEST_F(Geometry, IdentifyLFindsTheSolidSides) {
    // The candidate's corners in any rotation of their order: the L ends up
    // as sides 0 and 1.
    Load(Dm(8), {.moduleSize = 5.0, .angleDegrees = 50});
    Candidate& c = decoder->candidate;
    const auto truth = c.located;
    for (int shift = 0; shift < 4; ++shift) {
        for (int i = 0; i < 4; ++i) c.located[static_cast<size_t>(i)] = truth[static_cast<size_t>((i + shift) % 4)];
        ASSERT_TRUE(IdentifyL(*decoder));
        EXPECT_LT(Error(1), 1.0f);
        EXPECT_EQ(c.stage, kStageLocated);
    }
}

// A filled square has four solid sides; a quadrilateral with only two
// opposite solid sides has no L.
TEST_F(Geometry, IdentifyLRejectsSquaresAndOppositeSides) {
    symtest::EncodedSymbol square;
    square.matrix = symtest::ModuleMatrix(12, 12);
    for (int r = 0; r < 12; ++r) {
        for (int col = 0; col < 12; ++col) square.matrix.SetDark(r, col, true);
    }
    Load(square, {.moduleSize = 5.0});
    EXPECT_FALSE(IdentifyL(*decoder));

    symtest::EncodedSymbol bars;
    bars.matrix = symtest::ModuleMatrix(12, 12);
    for (int col = 0; col < 12; ++col) {
        bars.matrix.SetDark(0, col, true);
        bars.matrix.SetDark(11, col, true);
    }
    Load(bars, {.moduleSize = 5.0});
    EXPECT_FALSE(IdentifyL(*decoder));
}

// The caller's greys read a blurred symbol of either polarity module for
// module, whatever the binarisation made of it.
TEST_F(Geometry, GreySamplingReadsBlurredSymbols) {
    const symtest::EncodedSymbol symbol = Dm(12, "BLURRED GREYS 0123456789");
    for (bool inverted : {false, true}) {
        Load(symbol, {.moduleSize = 4.0, .angleDegrees = 10, .inverted = inverted, .darkLevel = 60, .lightLevel = 190},
             {1, 3, 1, 6, 0, 0, 0, 0, 0}, {.blurSigma = 1.6, .noiseSigma = 4.0, .seed = 2});
        FitGrid(*decoder);
        ASSERT_EQ(decoder->candidate.moduleRows, 40);
        ASSERT_TRUE(SampleGreyModules(*decoder));
        ASSERT_GE(DecodeSymbol(decoder->symbol, 40, 40, 1), 0) << inverted;
        EXPECT_EQ(std::string(decoder->symbol.data.text.data() + 3), symbol.text);
    }
}

// Grid non-uniformity measures how far the module centres found along the
// timing and alignment lines lie from the fitted grid: moving the grid by a
// fraction of a module along the rows shows as that fraction; beyond half a
// module the edges are not found and the measure is 1.
TEST_F(Geometry, GridNonUniformityFollowsAShiftedGrid) {
    Load(Dm(10, "THIRTY-TWO BY THIRTY-TWO"), {.moduleSize = 6.0, .angleDegrees = 12});
    Candidate& c = decoder->candidate;
    FitGrid(*decoder);
    ASSERT_EQ(c.moduleColumns, 32);
    const float du = c.du;
    for (const float shift : {0.0f, 0.2f, 0.35f}) {
        c.du = du + shift / 32;
        EXPECT_NEAR(GridNonUniformity(*decoder), shift, 0.08f) << shift;
    }
    c.du = du + 0.7f / 32;
    EXPECT_EQ(GridNonUniformity(*decoder), 1.0f);
}

TEST_F(Geometry, PreCheckNeedsFivePixelsOfMargin) {
    Load(Dm(1, "12"), {.moduleSize = 5.0});
    Candidate& c = decoder->candidate;
    const auto inside = c.located;
    c.located[0] = {4.0f, c.located[0].column};
    c.otherCorner3 = c.located[3];
    EXPECT_EQ(DecodeCandidate(*decoder), -1);
    c.located = inside;
    c.fit = inside;
    c.otherCorner3 = inside[3];
    EXPECT_GE(DecodeCandidate(*decoder), 0);
}

}  // namespace
}  // namespace symdec::dm
