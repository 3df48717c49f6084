// Image preparation, pre-filters and the tile binarisation of the working image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "datamatrix/coarse_grid.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/image_preparation.h"
#include "datamatrix/pass2_image.h"
#include "datamatrix/prefilters.h"
#include "datamatrix/tile_binarisation.h"
#include "symdec64.h"

namespace symdec::dm {
namespace {

struct Image {
    int height;
    int width;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char*> rows;

    Image(int h, int w, const std::function<int(int, int)>& grey) : height(h), width(w), pixels(static_cast<size_t>(h * w)) {
        for (int r = 0; r < h; ++r) {
            rows.push_back(pixels.data() + static_cast<size_t>(r * w));
            for (int c = 0; c < w; ++c) rows.back()[c] = static_cast<unsigned char>(std::clamp(grey(r, c), 0, 255));
        }
    }
};

// A checkerboard of 6-pixel modules in the box [top, top + size) on a
// background with a brightness gradient.
std::function<int(int, int)> PatternOnGradient(int top, int left, int size) {
    return [=](int r, int c) {
        const int background = 150 + c / 4;
        if (r < top || c < left || r >= top + size || c >= left + size) return background;
        const bool dark = ((r - top) / 6 + (c - left) / 6) % 2 == 0;
        return dark ? background - 110 : background;
    };
}

class Preparation : public ::testing::Test {
protected:
    void SetUp() override { decoder = Connect_DM_Decoder(2500, 2500); }
    void TearDown() override { Disconnect_DM_Decoder(&decoder); }

    // Prepares `image` as one decode with these options would.
    bool Prepare(const Image& image, DmOptions options) {
        set = Create_DM_Options(decoder, &options);
        decoder->options = set->options;
        decoder->current = set;
        decoder->caller = {image.height, image.width, const_cast<unsigned char**>(image.rows.data())};
        return PrepareImage(*decoder);
    }

    DmDecoder* decoder = nullptr;
    DmOptionSet* set = nullptr;
};

TEST(TileSize, FollowsTheImageSize) {
    EXPECT_EQ(TileSize(960, 1280), 25);
    EXPECT_EQ(TileSize(2400, 2400), 25);
    EXPECT_EQ(TileSize(2401, 100), 26);
    EXPECT_EQ(TileSize(100, 3000), 32);
    EXPECT_EQ(TileSize(5000, 5100), 54);
}

TEST_F(Preparation, SearchLevelOneDecimates) {
    const Image image(100, 100, [](int r, int c) { return (r * 7 + c * 3) % 256; });
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(decoder->image.height, 48);
    EXPECT_EQ(decoder->image.width, 48);
    EXPECT_EQ(decoder->image.At(10, 7), image.rows[20][14]);
    EXPECT_EQ(decoder->tiles.imageSize, 25);
}

// Widths below, at and between multiples of the 16 means computed at a time.
TEST_F(Preparation, HalfResolutionBufferHoldsBlockMeans) {
    for (const int imageWidth : {30, 34, 36, 66, 75}) {
        SCOPED_TRACE(imageWidth);
        const Image image(41, imageWidth, [](int r, int c) { return r * 5 + c * 3 + (r * c) % 7; });
        ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 3, 0, 0, 0}));
        const int width = imageWidth / 2 - 1;
        for (int r = 0; r < 41 / 2 - 1; ++r) {
            for (int c = 0; c < width; ++c) {
                const int sum = image.rows[2 * r][2 * c] + image.rows[2 * r][2 * c + 1] + image.rows[2 * r + 1][2 * c] +
                                image.rows[2 * r + 1][2 * c + 1];
                ASSERT_EQ(set->halfImage[static_cast<size_t>(r * width + c)], (sum + 2) / 4);
            }
        }
        Delete_DM_Options(&set);
    }
}

TEST_F(Preparation, AutomaticSharpeningRefusesAFlatImage) {
    const Image flat(120, 120, [](int, int) { return 128; });
    EXPECT_FALSE(Prepare(flat, {1, 3, 1, 0, 0, 0, 0, 4, 0}));
    DmOptionSet* decodeSet = Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 4, 0);
    EXPECT_EQ(DecodeDM_Bits(decodeSet, flat.height, flat.width, const_cast<unsigned char**>(flat.rows.data())), 0);

    const Image sharp(120, 120, PatternOnGradient(20, 20, 72));
    EXPECT_TRUE(Prepare(sharp, {1, 3, 1, 0, 0, 0, 0, 4, 0}));
}

// Every pre-filter, the decimation and the half-resolution buffer on images
// smaller than their footprints: nothing is read outside the image.
TEST_F(Preparation, TinyImagesForEveryPrefilter) {
    for (int prefilter = 0; prefilter <= 7; ++prefilter) {
        for (const auto& [h, w] : {std::pair{1, 1}, {2, 3}, {4, 4}, {5, 9}, {17, 3}}) {
            const Image tiny(h, w, [](int r, int c) { return (r * 91 + c * 57) % 256; });
            DmOptionSet* s = Create_DM_OptionsP(decoder, 1, 3, 3, prefilter % 2 ? 1 : 6, 15, 3, 0, prefilter, 1);
            const int result = DecodeDM_Bits(s, h, w, const_cast<unsigned char**>(tiny.rows.data()));
            EXPECT_LE(result, 0);
            Delete_DM_Options(&s);
        }
    }
}

TEST_F(Preparation, SharpeningShiftsTheImageUpAndLeft) {
    const Image image(60, 60, PatternOnGradient(12, 12, 36));
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 0, 0, 3, 0}));
    EXPECT_EQ(decoder->image.filterShift, 2);
    // A flat area stays flat (the kernel has unity gain) ...
    EXPECT_NEAR(decoder->image.At(2, 2), image.rows[4][4], 2);
    // ... and an edge steepens: the pixel just inside a dark module gets darker.
    EXPECT_LT(decoder->image.At(12 - 2, 12 - 2), image.rows[12][12]);
}

TEST_F(Preparation, UniformImageHasNoThresholdAndStaysUnchanged) {
    const Image flat(200, 300, [](int, int) { return 128; });
    ASSERT_TRUE(Prepare(flat, {1, 3, 1, 0, 0, 0, 0, 0, 0}));
    BinariseTiles(*decoder);
    const TileTables& t = decoder->tiles;
    EXPECT_EQ(t.rows, 8);
    EXPECT_EQ(t.columns, 12);
    EXPECT_EQ(t.queued, 0);
    for (int i = 0; i < t.rows * t.columns; ++i) EXPECT_EQ(t.threshold[static_cast<size_t>(i)], -1);
    for (int r = 0; r < flat.height; ++r) {
        for (int c = 0; c < flat.width; ++c) ASSERT_EQ(decoder->image.At(r, c), 128);
    }
}

// A module pattern on a background that brightens from left to right: the
// pattern's tiles are taken and its modules map to 0 and 255 at their centres.
TEST_F(Preparation, TilesBinariseAPatternOnAnUnevenBackground) {
    const Image image(300, 400, PatternOnGradient(60, 90, 180));
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 0, 0, 0, 0}));
    BinariseTiles(*decoder);
    EXPECT_GE(decoder->tiles.queued, 9);
    int wrong = 0;
    for (int r = 60 + 3; r < 240; r += 6) {
        for (int c = 90 + 3; c < 270; c += 6) {
            const bool dark = ((r - 60) / 6 + (c - 90) / 6) % 2 == 0;
            wrong += decoder->image.At(r, c) != (dark ? 0 : 255);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Each tile maps its pixels once, through one non-decreasing grey mapping:
// a pixel mapped twice (rows are mapped in overlapping blocks) would break
// the order. The noise puts greys on the mapping's ramp.
TEST_F(Preparation, TilesMapEachPixelOnceThroughOneRisingMapping) {
    const auto pattern = PatternOnGradient(60, 90, 180);
    const Image image(300, 401, [&](int r, int c) { return pattern(r, c) + (r * 7 + c * 13) % 101 - 50; });
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 0, 0, 0, 0}));
    BinariseTiles(*decoder);
    const TileTables& t = decoder->tiles;
    ASSERT_GE(t.queued, 9);
    int rampPixels = 0;
    for (int i = 0; i < t.rows; ++i) {
        for (int j = 0; j < t.columns; ++j) {
            const int bottom = i == t.rows - 1 ? image.height : (i + 1) * t.size;
            const int right = j == t.columns - 1 ? image.width : (j + 1) * t.size;
            std::array<int, 256> lowestOut;
            std::array<int, 256> highestOut;
            lowestOut.fill(256);
            highestOut.fill(-1);
            for (int r = i * t.size; r < bottom; ++r) {
                for (int c = j * t.size; c < right; ++c) {
                    const int in = image.rows[r][c];
                    const int out = decoder->image.At(r, c);
                    lowestOut[static_cast<size_t>(in)] = std::min(lowestOut[static_cast<size_t>(in)], out);
                    highestOut[static_cast<size_t>(in)] = std::max(highestOut[static_cast<size_t>(in)], out);
                    rampPixels += out != 0 && out != 127 && out != 255;
                }
            }
            int highestSoFar = -1;
            for (size_t in = 0; in < 256; ++in) {
                if (highestOut[in] < 0) continue;
                ASSERT_EQ(lowestOut[in], highestOut[in]) << "tile " << i << ", " << j << ", grey " << in;
                ASSERT_GE(lowestOut[in], highestSoFar) << "tile " << i << ", " << j << ", grey " << in;
                highestSoFar = highestOut[in];
            }
        }
    }
    EXPECT_GT(rampPixels, 100);
}

// Every cell of the binarised area takes the classes of its samples: the
// centre (three times), four diagonal neighbours two pixels away and four
// axial ones three away; four or more dark (0) or light (255) samples make
// the colour, both colours with four samples in all an edge.
TEST_F(Preparation, CoarseGridClassesFollowTheSampleCounts) {
    const auto pattern = PatternOnGradient(60, 90, 180);
    const Image image(300, 401, [&](int r, int c) { return pattern(r, c) + (r * 7 + c * 13) % 101 - 50; });
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 0, 0, 0, 0}));
    BinariseTiles(*decoder);
    ClassifyGrid(*decoder, 3);
    const DmDecoder& d = *decoder;
    const TileTables& t = d.tiles;
    constexpr int kOffsets[8][2] = {{-2, -2}, {-2, 2}, {2, -2}, {2, 2}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}};
    int edges = 0;
    for (int i = (t.mappedTop + 3) / 3 + 1; 3 * i + 3 < t.mappedBottom && i + 1 < d.cellRows; ++i) {
        for (int j = (t.mappedLeft + 3) / 3 + 1; 3 * j + 3 < t.mappedRight && j + 1 < d.cellColumns; ++j) {
            const int centre = d.image.At(3 * i, 3 * j);
            int dark = centre == 0 ? 3 : 0;
            int light = centre == 255 ? 3 : 0;
            for (const auto& [dr, dc] : kOffsets) {
                dark += d.image.At(3 * i + dr, 3 * j + dc) == 0;
                light += d.image.At(3 * i + dr, 3 * j + dc) == 255;
            }
            uint8_t expected = kCellVisited;
            if (dark >= 4) expected |= kCellDark | kFeatureDark;
            if (light >= 4) expected |= kCellLight | kFeatureLight;
            if (dark > 0 && light > 0 && dark + light >= 4) expected |= kCellEdge | kFeatureEdge;
            edges += (expected & kCellEdge) != 0;
            ASSERT_EQ(d.grid[static_cast<size_t>(i * d.gridColumns + j)], expected) << "cell " << i << ", " << j;
        }
    }
    EXPECT_GT(edges, 100);
}

TEST_F(Preparation, Pass2ImageFlattensTheBackground) {
    // Strong light fall-off across the image, pattern in the middle.
    const Image image(240, 360, [](int r, int c) {
        const int background = 230 - c / 3;
        const bool inside = r >= 60 && r < 180 && c >= 120 && c < 240;
        const bool dark = inside && ((r - 60) / 6 + (c - 120) / 6) % 2 == 0;
        return dark ? background - 90 : background;
    });
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 5, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(BuildPass2Image(*decoder));
    int wrong = 0;
    for (int r = 63; r < 180; r += 6) {
        for (int c = 123; c < 240; c += 6) {
            const bool dark = ((r - 60) / 6 + (c - 120) / 6) % 2 == 0;
            wrong += dark ? decoder->image.At(r, c) > 40 : decoder->image.At(r, c) < 215;
        }
    }
    EXPECT_EQ(wrong, 0);

    const Image flat(240, 360, [](int, int) { return 90; });
    ASSERT_TRUE(Prepare(flat, {1, 3, 1, 5, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(BuildPass2Image(*decoder));
}

// Only extreme outliers are replaced: far from their 5 x 5 neighbourhood, or
// far from their neighbours along a row or column; edges stay.
TEST_F(Preparation, OutlierFilterRemovesIsolatedSpikes) {
    Image image(40, 40, [](int, int c) { return c < 20 ? 30 : 220; });
    image.rows[20][8] = 255;
    image.rows[10][32] = 0;
    image.rows[30][30] = 120;  // 100 below its neighbours: kept
    ASSERT_TRUE(Prepare(image, {1, 3, 1, 0, 0, 2, 0, 0, 0}));
    FilterOutliers(decoder->image);
    EXPECT_EQ(decoder->image.At(20, 8), (24 * 30 + 255) / 25);
    EXPECT_EQ(decoder->image.At(10, 32), 24 * 220 / 25);
    EXPECT_EQ(decoder->image.At(30, 30), 120);
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(decoder->image.At(r, 19), 30);
        EXPECT_EQ(decoder->image.At(r, 20), 220);
    }
}

}  // namespace
}  // namespace symdec::dm
