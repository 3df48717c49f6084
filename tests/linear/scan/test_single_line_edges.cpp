// The single-line strategies' threshold edge detector, candidate windows,
// width estimate and decoding along one line.
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "linear/scan/single_line_decode.h"
#include "linear/scan/single_line_edges.h"
#include "support/renderer.h"

namespace {

using namespace symdec::linear;

// A raw line from element widths in pixels, dark elements first, between
// `margin` pixels of paper.
std::vector<unsigned char> SquareLine(const std::vector<int>& widths, int dark, int light, int margin = 20) {
    std::vector<unsigned char> line(static_cast<size_t>(margin), static_cast<unsigned char>(light));
    for (size_t k = 0; k < widths.size(); ++k)
        line.insert(line.end(), static_cast<size_t>(widths[k]), static_cast<unsigned char>(k % 2 == 0 ? dark : light));
    line.insert(line.end(), static_cast<size_t>(margin), static_cast<unsigned char>(light));
    return line;
}

struct TuningCase {
    const char* name;
    int dark;
    int light;
    int swing;
    float rise;
    float fall;
    int level0;
    int level1;
    bool saturation;
};

class ThresholdTuning : public testing::TestWithParam<TuningCase> {};

// The rows of the tuning table the detector's design fixes.
TEST_P(ThresholdTuning, FixedRows) {
    const TuningCase& c = GetParam();
    const auto line = SquareLine({4, 4, 4, 4, 8, 4, 4}, c.dark, c.light, 60);
    const ThresholdParameters p = tuneThresholdParameters(line.data(), static_cast<int>(line.size()), false);
    EXPECT_EQ(p.white, c.light);
    EXPECT_EQ(p.black, c.dark);
    EXPECT_EQ(p.minimumSwing, c.swing);
    if (c.rise != 0.0f) {
        EXPECT_FLOAT_EQ(p.riseMultiplier, c.rise);
        EXPECT_FLOAT_EQ(p.fallMultiplier, c.fall);
    }
    EXPECT_EQ(p.level[0], c.level0);
    EXPECT_EQ(p.level[1], c.level1);
    EXPECT_EQ(p.saturation, c.saturation);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ThresholdTuning,
    testing::Values(TuningCase{"DarkLine", 2, 22, 10, 1.11f, 0.92f, -1, 256, false},
                    // Multipliers from the table's rule (0: not checked).
                    TuningCase{"DeepBlackOnBrightPaper", 5, 252, 28, 0.0f, 0.0f, 130, 180, false},
                    TuningCase{"BlownOutPaper", 40, 255, 15, 1.11f, 0.94f, -1, 256, true}),
    [](const testing::TestParamInfo<TuningCase>& info) { return std::string(info.param.name); });

// Blurred bars and spaces keep their widths across the table's bands: the
// crossings sit near the middle of each edge's swing.
TEST(ThresholdTuning, BlurredWidthsKeptAcrossLevels) {
    const std::vector<int> widths = {3, 3, 6, 3, 9, 6, 3, 9, 3};
    const int levels[][2] = {{20, 230}, {5, 255}, {60, 180}, {100, 160}, {40, 110}};
    for (const auto& l : levels) {
        auto line = SquareLine(widths, l[0], l[1], 30);
        // A three-pixel box blur.
        std::vector<unsigned char> blurred(line);
        for (size_t i = 1; i + 1 < line.size(); ++i)
            blurred[i] = static_cast<unsigned char>((line[i - 1] + line[i] + line[i + 1] + 1) / 3);
        const int n = static_cast<int>(blurred.size());
        const ThresholdParameters p = tuneThresholdParameters(blurred.data(), n, false);
        auto edges = std::make_unique<ThresholdEdges>();
        detectThresholdEdges(blurred.data(), n, p, *edges);
        ASSERT_EQ(edges->count, static_cast<int>(widths.size()) + 1) << l[0] << " " << l[1];
        for (size_t k = 0; k < widths.size(); ++k)
            EXPECT_NEAR(edges->position[k + 1] - edges->position[k], widths[k], 0.6f) << l[0] << " " << l[1] << " " << k;
    }
}

TEST(ThresholdEdges, SharpEdgesAtMidLevel) {
    const std::vector<int> widths = {3, 2, 5, 4, 3};
    const auto line = SquareLine(widths, 20, 220);
    ThresholdParameters p = tuneThresholdParameters(line.data(), static_cast<int>(line.size()), false);
    auto edges = std::make_unique<ThresholdEdges>();
    detectThresholdEdges(line.data(), static_cast<int>(line.size()), p, *edges);
    ASSERT_EQ(edges->count, 6);
    EXPECT_TRUE(edges->firstFalling);
    // A step between pixels i - 1 and i is crossed half-way, at i - 0.5.
    float expected = 19.5f;
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(edges->position[k], expected, 0.01f) << k;
        if (k < 5) expected += static_cast<float>(widths[static_cast<size_t>(k)]);
    }
}

TEST(ThresholdEdges, SwingRules) {
    auto edges = std::make_unique<ThresholdEdges>();
    ThresholdParameters p;
    p.minimumSwing = 24;
    // A ripple of 20 grey levels on paper is no edge.
    std::vector<unsigned char> ripple(40, 200);
    for (int i = 10; i < 14; ++i) ripple[static_cast<size_t>(i)] = 180;
    detectThresholdEdges(ripple.data(), 40, p, *edges);
    EXPECT_EQ(edges->count, 0);
    // Near the white level small swings are ignored, large ones from dark accepted.
    p.level[0] = 130;
    p.level[1] = 180;
    std::vector<unsigned char> bright(40, 240);
    for (int i = 10; i < 14; ++i) bright[static_cast<size_t>(i)] = 200;  // 40 below 240
    detectThresholdEdges(bright.data(), 40, p, *edges);
    EXPECT_EQ(edges->count, 0);
    for (int i = 10; i < 14; ++i) bright[static_cast<size_t>(i)] = 100;
    detectThresholdEdges(bright.data(), 40, p, *edges);
    EXPECT_EQ(edges->count, 2);
}

TEST(ThresholdEdges, ShallowGapBetweenBarsIsRemoved) {
    // A void in a bar: a gap rising 15 levels above the bars.
    std::vector<unsigned char> line(30, 230);
    for (int i = 10; i < 20; ++i) line[static_cast<size_t>(i)] = 20;
    line[14] = line[15] = 60;
    ThresholdParameters p = tuneThresholdParameters(line.data(), 30, false);
    p.minimumSwing = 24;
    p.cleanUpGaps = true;
    p.level[2] = 45;
    auto edges = std::make_unique<ThresholdEdges>();
    detectThresholdEdges(line.data(), 30, p, *edges);
    EXPECT_EQ(edges->count, 2);
    p.cleanUpGaps = false;
    detectThresholdEdges(line.data(), 30, p, *edges);
    EXPECT_EQ(edges->count, 4);
}

TEST(CandidateWindows, CountsEdgesPerWindow) {
    auto edges = std::make_unique<ThresholdEdges>();
    // Window 0 holds 6 edges, window 1 holds 2, window 2 holds 4.
    const float positions[] = {1, 3, 5, 7, 9, 11, 25, 27, 41, 43, 45, 47};
    edges->count = 12;
    std::copy(std::begin(positions), std::end(positions), edges->position);
    int windowEdges[8];
    ASSERT_EQ(listCandidateWindows(*edges, 60, 20, windowEdges, 8), 3);
    EXPECT_EQ(windowEdges[0], 6);
    EXPECT_EQ(windowEdges[1], 0);  // not more than half of the largest
    EXPECT_EQ(windowEdges[2], 4);
    // The largest count must reach 5.
    edges->count = 4;
    EXPECT_EQ(listCandidateWindows(*edges, 60, 20, windowEdges, 8), 0);
}

struct EstimateCase {
    const char* name;
    std::vector<float> widths;
    float narrow;
    float module;
};

class WidthEstimates : public testing::TestWithParam<EstimateCase> {};

TEST_P(WidthEstimates, NarrowWidthAndModule) {
    const EstimateCase& c = GetParam();
    int histogram[256];
    const WidthEstimate e = estimateWidths(c.widths.data(), static_cast<int>(c.widths.size()), histogram);
    EXPECT_FLOAT_EQ(e.narrow, c.narrow);
    EXPECT_FLOAT_EQ(e.module, c.module);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WidthEstimates,
    testing::Values(
        // Widths of 2 pixels give the estimate 1.6.
        EstimateCase{"AllTwo", {2, 2, 2, 2, 2, 2}, 1.6f, 2.0f},
        EstimateCase{"ModeIsNarrow", {3, 3, 3, 3, 6, 6, 9}, 3.0f, 3.0f},
        // The next smaller width counted over 0.74 times as often takes over.
        EstimateCase{"StepDown", {4, 4, 4, 4, 3, 3, 3, 8}, 3.0f, 3.0f},
        // A width counted over 0.4 times as often below the module is narrow.
        EstimateCase{"NarrowBelowModule", {3, 3, 5, 5, 5, 5, 10}, 3.0f, 5.0f},
        // A module above 5 becomes the divisor whose multiples are most frequent.
        EstimateCase{"LargeModuleDivisor", {7, 7, 7, 14, 14, 21}, 7.0f, 7.0f},
        EstimateCase{"LargeModuleFromMultiples", {12, 12, 12, 6, 18, 18}, 12.0f, 6.0f}),
    [](const testing::TestParamInfo<EstimateCase>& info) { return std::string(info.param.name); });

TEST(SplitThreshold, FollowsTheNarrowWidth) {
    EXPECT_FLOAT_EQ(splitThreshold(1.6f), 16.0f);
    EXPECT_FLOAT_EQ(splitThreshold(2.0f), 20.0f);
    EXPECT_FLOAT_EQ(splitThreshold(3.0f), 20.0f);
    EXPECT_FLOAT_EQ(splitThreshold(6.0f), 42.0f);
    EXPECT_FLOAT_EQ(splitThreshold(11.0f), 60.0f);
}

// --- decoding along a line -------------------------------------------------

struct LineFixture : testing::Test {
    std::unique_ptr<SingleLineState> line = std::make_unique<SingleLineState>();
    EffectiveOptions options;

    LineRead DecodeRow(symtest::Image& image, int y, uint32_t mask = kDefaultSymbologies) {
        const LineImage li{image.Rows(), image.Width(), image.Height(), &options, mask};
        return decodeAlongLine(*line, li, {0, y}, {image.Width() - 1, y});
    }
    std::string Text() const { return std::string(line->segment.decodedData, line->segment.decodedLength); }
};

TEST_F(LineFixture, SixteenEdgesAreNeverDecoded) {
    symtest::Image image(200, 5, 220);
    for (int k = 0; k < 8; ++k)
        for (int x = 40 + 10 * k; x < 45 + 10 * k; ++x) image.At(x, 2) = 20;
    const LineRead read = DecodeRow(image, 2);
    EXPECT_EQ(read.edgeCount, 16);
    EXPECT_EQ(read.value, -2);
}

struct AlongLineCase {
    const char* name;
    symtest::SymbolSpec spec;
    double angle;  // 0 or 180
    const char* text;
    int value;
};

class AlongLine : public testing::TestWithParam<AlongLineCase> {};

TEST_P(AlongLine, DecodesRenderedRow) {
    const AlongLineCase& c = GetParam();
    symtest::Scene scene = symtest::Render(symtest::Encode(c.spec), {.moduleSize = 2.0, .quietZone = 12.0, .angleDegrees = c.angle},
                                           {.width = 500, .height = 60, .blurSigma = 0.5, .noiseSigma = 2.0});
    auto line = std::make_unique<SingleLineState>();
    EffectiveOptions options;
    const LineImage image{scene.image.Rows(), scene.image.Width(), scene.image.Height(), &options, kDefaultSymbologies};
    const LineRead read = decodeAlongLine(*line, image, {0, 30}, {scene.image.Width() - 1, 30});
    ASSERT_EQ(read.value, c.value);
    EXPECT_EQ(std::string(line->segment.decodedData, line->segment.decodedLength), c.text);
    EXPECT_EQ(read.reversed, c.angle != 0.0);
    // The read starts at the symbol's first bar (the encoded top-left corner).
    EXPECT_NEAR(read.start.x, scene.symbols[0].corners[0].x, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AlongLine,
    testing::Values(AlongLineCase{"Code39", {BARCODE_CODE39, "SLIDE"}, 0, "SLIDE", kCode39},
                    AlongLineCase{"Code93Reversed", {BARCODE_CODE93, "SLIDE"}, 180, "SLIDE", kCode93},
                    AlongLineCase{"Ean13AddOnAfter", {BARCODE_EANX, "590123412345+12"}, 0, "590123412345712", kEan13AddOn},
                    AlongLineCase{"Ean13AddOnBefore", {BARCODE_EANX, "590123412345+52495"}, 180, "590123412345752495",
                                  kEan13AddOn},
                    AlongLineCase{"UpcEAddOnBefore", {BARCODE_UPCE, "123456+07"}, 180, "01234500006507", kUpcEAddOn}),
    [](const testing::TestParamInfo<AlongLineCase>& info) { return std::string(info.param.name); });

}  // namespace
