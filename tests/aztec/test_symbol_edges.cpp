// A compact symbol's mapping recovered from its outer edges when the
// bullseye mapping is off.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "aztec/aztec_test_support.h"
#include "aztec/binarisation.h"
#include "aztec/symbol_edges.h"

namespace aztest {
namespace {

using symdec::aztec::BinariseImage;
using symdec::aztec::GreyImage;
using symdec::aztec::Length;
using symdec::aztec::MapFromOuterEdges;
using symdec::aztec::PerspectiveTransform;
using symdec::aztec::Plane;
using symdec::aztec::PointF;
using symdec::aztec::SymbolFrame;
using symdec::aztec::TileThresholds;

// The caller's image with the tile thresholds the edge search compares with.
struct ThresholdedImage {
    GreyImage grey;
    std::vector<int16_t> thresholds;
    std::vector<uint8_t> rowBuffer, binary;

    explicit ThresholdedImage(symtest::Image& image)
        : thresholds(TileThresholds::Count(image.Height(), image.Width())),
          rowBuffer(4 * static_cast<size_t>(image.Width())),
          binary(static_cast<size_t>(image.Height()) * static_cast<size_t>(image.Width())) {
        grey.rows = image.Rows();
        grey.height = image.Height();
        grey.width = image.Width();
        grey.thresholds.data = thresholds.data();
        Plane plane{binary.data(), image.Height(), image.Width()};
        BinariseImage(grey, rowBuffer.data(), plane);
    }
};

std::array<PointF, 4> Square(float e) { return {PointF{-e, -e}, PointF{e, -e}, PointF{e, e}, PointF{-e, e}}; }

struct EdgeCase {
    int layers;
    double angle;
    double tilt;  // keystone: corner shift as a fraction of the symbol side
    bool inverted;
};

TEST(AztecSymbolEdges, OuterEdgesCorrectAMappingThatIsOff) {
    const EdgeCase cases[] = {{4, 30, 0.12, false}, {2, 200, -0.1, true}, {1, 95, 0.0, false}};
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE("layers " + std::to_string(c.layers) + " angle " + std::to_string(c.angle));
        const symtest::EncodedSymbol symbol = EncodeAztec("OUTER EDGES 0123", SizeOption(true, c.layers));
        symtest::Placement at;
        at.moduleSize = 4.0;
        at.angleDegrees = c.angle;
        at.inverted = c.inverted;
        const double side = symbol.matrix.Columns() * at.moduleSize;
        at.cornerShift = {symtest::Point{c.tilt * side, 0}, symtest::Point{-c.tilt * side, 0}, symtest::Point{},
                          symtest::Point{}};
        symtest::Effects fx;
        fx.blurSigma = 0.2 * at.moduleSize;
        fx.noiseSigma = 3;
        symtest::Scene scene = symtest::Render(symbol, at, fx);
        const symtest::RenderedSymbol& truth = scene.symbols[0];

        const int h = symbol.matrix.Columns() / 2;
        const float e = static_cast<float>(h) + 0.5f;
        std::array<PointF, 4> corners;
        for (size_t i = 0; i < 4; ++i)
            corners[i] = {static_cast<float>(truth.corners[i].x), static_cast<float>(truth.corners[i].y)};
        PerspectiveTransform exact;
        ASSERT_TRUE(exact.Build(Square(e), corners));
        // A mapping 6 % too large and turned by 2 degrees, as a bullseye
        // mapping may be: well over half a module off at the corners.
        const float scale = 1.06f, turn = 2.0f * 3.14159265f / 180;
        std::array<PointF, 4> off;
        for (size_t i = 0; i < 4; ++i) {
            const PointF p = Square(e)[i];
            off[i] = exact.Map(scale * (p.x * std::cos(turn) - p.y * std::sin(turn)),
                               scale * (p.x * std::sin(turn) + p.y * std::cos(turn)));
        }
        SymbolFrame frame;
        frame.compact = true;
        frame.lightOnDark = c.inverted;
        ASSERT_TRUE(frame.toImage.Build(Square(e), off));
        const float hf = static_cast<float>(h);
        ASSERT_GT(Length(frame.toImage.Map(-hf, -hf) - exact.Map(-hf, -hf)), 0.5 * at.moduleSize);

        ThresholdedImage image(scene.image);
        PerspectiveTransform refined;
        ASSERT_TRUE(MapFromOuterEdges(image.grey, frame, h, refined));
        for (const auto& [x, y] : {std::pair{-h, -h}, std::pair{h, -h}, std::pair{h, h}, std::pair{-h, h}, std::pair{0, h}}) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            EXPECT_LT(Length(refined.Map(fx, fy) - exact.Map(fx, fy)), 0.45 * at.moduleSize) << x << "," << y;
        }
    }
}

TEST(AztecSymbolEdges, NoSymbolNoSides) {
    symtest::Image blank(200, 160, 220);
    ThresholdedImage image(blank);
    SymbolFrame frame;
    ASSERT_TRUE(frame.toImage.Build(Square(7.5f), {PointF{70, 50}, PointF{130, 50}, PointF{130, 110}, PointF{70, 110}}));
    PerspectiveTransform refined;
    EXPECT_FALSE(MapFromOuterEdges(image.grey, frame, 7, refined));
}

}  // namespace
}  // namespace aztest
