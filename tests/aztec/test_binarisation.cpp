// Thresholding in 32 x 32 tiles: flat tiles, edges, specks and clipped
// tiles at the image border.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aztec/binarisation.h"

namespace aztest {
namespace {

using symdec::aztec::BinariseImage;
using symdec::aztec::GreyImage;
using symdec::aztec::Plane;
using symdec::aztec::TileThresholds;

// A grey image drawn by `grey(row, column)` and its thresholded plane.
struct Thresholded {
    int height, width;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char*> rows;
    std::vector<int16_t> thresholds;
    std::vector<uint8_t> rowBuffer, binary;
    int status = 0;

    Thresholded(int h, int w, const std::function<int(int, int)>& grey)
        : height(h), width(w), pixels(static_cast<size_t>(h * w)), rows(static_cast<size_t>(h)),
          thresholds(TileThresholds::Count(h, w)), rowBuffer(4 * static_cast<size_t>(w)),
          binary(static_cast<size_t>(h * w), 77) {
        for (int r = 0; r < h; ++r) {
            rows[static_cast<size_t>(r)] = pixels.data() + static_cast<size_t>(r * w);
            for (int c = 0; c < w; ++c) rows[static_cast<size_t>(r)][c] = static_cast<unsigned char>(grey(r, c));
        }
        GreyImage image;
        image.rows = rows.data();
        image.height = h;
        image.width = w;
        image.thresholds.data = thresholds.data();
        Plane plane{binary.data(), h, w};
        status = BinariseImage(image, rowBuffer.data(), plane);
    }

    int At(int r, int c) const { return binary[static_cast<size_t>(r * width + c)]; }
    int Count(int value) const {
        int n = 0;
        for (uint8_t v : binary) n += v == value;
        return n;
    }
};

TEST(AztecBinarisation, FlatImagesAreWhollyLightOrDark) {
    // Sizes that clip the last tiles, down to a single pixel.
    for (const auto& [h, w] : {std::pair{70, 45}, std::pair{1, 1}, std::pair{1, 40}, std::pair{33, 2}}) {
        const std::string size = std::to_string(h) + "x" + std::to_string(w);
        // Paper with a few grey levels of noise; even ink. (Noisy ink leaves
        // its lightest pixels light: the threshold sits just above the
        // tile's upper percentile.)
        const Thresholded light(h, w, [](int r, int c) { return 200 + (r * 7 + c * 13) % 4; });
        EXPECT_EQ(light.status, 0) << size;
        EXPECT_EQ(light.Count(255), h * w) << size;
        const Thresholded dark(h, w, [](int, int) { return 40; });
        EXPECT_EQ(dark.Count(0), h * w) << size;
    }
}

TEST(AztecBinarisation, EdgesSplitAndSpecksVanish) {
    // A dark square on light paper, a single dark speck and a pixel in the
    // band around the threshold.
    const Thresholded t(64, 96, [](int r, int c) {
        if (r == 50 && c == 80) return 30;
        if (r == 50 && c == 10) return 118;
        return (r >= 8 && r < 40 && c >= 20 && c < 60) ? 30 : 210;
    });
    EXPECT_EQ(t.At(20, 40), 0);
    EXPECT_EQ(t.At(8, 20), 0);    // corner of the square: three dark neighbours
    EXPECT_EQ(t.At(7, 40), 255);  // just outside
    EXPECT_EQ(t.At(50, 80), 255);
    EXPECT_EQ(t.At(50, 10), 255);
    EXPECT_EQ(t.Count(0), 32 * 40);
}

TEST(AztecBinarisation, EmptyImageIsRefused) {
    GreyImage image;
    Plane plane;
    EXPECT_EQ(BinariseImage(image, nullptr, plane), -1);
}

}  // namespace
}  // namespace aztest
