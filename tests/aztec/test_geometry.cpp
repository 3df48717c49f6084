// Perspective mappings from four points and by least squares.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "aztec/geometry.h"

namespace aztest {
namespace {

using symdec::aztec::PerspectiveTransform;
using symdec::aztec::PointF;

// The test builds a known mapping from a 10-unit square onto a skewed quadrilateral and samples it
// on a 5 by 5 grid from -32 to 32. It then fits those 25 pairs by least squares and expects the
// fit to agree with the known mapping within 0.01 at points off the grid, such as (-40, 20) and
// (23, -11.5).
TEST(AztecGeometry, FitRecoversAMappingAndRefusesTooFewPoints) {
    PerspectiveTransform truth;
    ASSERT_TRUE(truth.Build({PointF{-5, -5}, PointF{5, -5}, PointF{5, 5}, PointF{-5, 5}},
                            {PointF{100, 80}, PointF{160, 95}, PointF{150, 170}, PointF{90, 150}}));
    std::vector<PointF> from, to;
    for (int y = -32; y <= 32; y += 16) {
        for (int x = -32; x <= 32; x += 16) {
            from.push_back({static_cast<float>(x), static_cast<float>(y)});
            to.push_back(truth.Map(static_cast<float>(x), static_cast<float>(y)));
        }
    }
    PerspectiveTransform fitted;
    ASSERT_TRUE(fitted.Fit(from.data(), to.data(), static_cast<int>(from.size())));
    for (float x : {-40.0f, 0.0f, 23.0f}) {
        const PointF a = truth.Map(x, -x / 2), b = fitted.Map(x, -x / 2);
        EXPECT_NEAR(a.x, b.x, 1e-2);
        EXPECT_NEAR(a.y, b.y, 1e-2);
    }
    // Three pairs are fewer than the four a perspective mapping needs, so Fit returns false.
    EXPECT_FALSE(fitted.Fit(from.data(), to.data(), 3));
    const std::vector<PointF> line = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    // Five points on one line cannot fix a perspective mapping, so Fit returns false even though
    // there are more than four of them.
    EXPECT_FALSE(fitted.Fit(line.data(), line.data(), 5));
}

TEST(AztecGeometry, DegenerateQuadrilateralsBuildNothing) {
    PerspectiveTransform t;
    const std::array<PointF, 4> square = {PointF{0, 0}, PointF{1, 0}, PointF{1, 1}, PointF{0, 1}};
    // When all four target corners coincide, Build returns false.
    EXPECT_FALSE(t.Build(square, {PointF{3, 3}, PointF{3, 3}, PointF{3, 3}, PointF{3, 3}}));
    // When the source corners lie on one line, Build likewise returns false.
    EXPECT_FALSE(t.Build({PointF{0, 0}, PointF{1, 1}, PointF{2, 2}, PointF{3, 3}}, square));
}

}  // namespace
}  // namespace aztest
