/*
 * Grey-level filters that rewrite the working image in place before symbol location: contrast
 * leveling, maximum, sharpening and outlier removal, plus a chooser that picks the sharpening from
 * pixel-difference statistics. The neighbourhood filters store each result up and left of its
 * centre, in pixels already read, so no second image buffer is needed. LevelBackground needs a
 * caller buffer of one byte per 8 x 8 block, and UnsharpMask needs two rows of int32 scratch.
 */
#include "datamatrix/prefilters.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace symdec::dm {
namespace {

uint8_t Clip(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// Value reached by the `rank`-th strongest sample of a histogram.
int LevelOfStrongest(const std::array<int, 256>& histogram, int rank) {
    int seen = 0;
    for (int level = 255; level >= 0; --level) {
        seen += histogram[static_cast<size_t>(level)];
        if (seen >= rank) return level;
    }
    return 0;
}

// Callers keep (r, c) at least two pixels from every edge.
int Sum5x5(const WorkingImage& image, int r, int c) {
    int sum = 0;
    for (int dr = -2; dr <= 2; ++dr) {
        const unsigned char* row = image.Row(r + dr);
        for (int dc = -2; dc <= 2; ++dc) sum += row[c + dc];
    }
    return sum;
}

void ReplaceOutlier5x5(WorkingImage& image, int r, int c, int limit) {
    const int sum = Sum5x5(image, r, c);
    unsigned char& p = image.Row(r)[c];
    // 25p - sum compares the pixel with the mean of its window. Because this works in place, a
    // pixel replaced earlier in a sweep feeds later sums.
    if (std::abs(25 * p - sum) >= limit) p = static_cast<unsigned char>(sum / 25);
}

}  // namespace

void MaximumFilter2x2(WorkingImage& image) {
    for (int r = 1; r < image.height; ++r) {
        unsigned char* above = image.Row(r - 1);
        const unsigned char* row = image.Row(r);
        for (int c = 1; c < image.width; ++c) {
            // Writing to above[c - 1] trails the reads: the next column reads above[c] and above[c
            // + 1], which are still unchanged. Row r is written only on the next r, so every
            // maximum uses original pixels.
            above[c - 1] = std::max({above[c - 1], above[c], row[c - 1], row[c]});
        }
    }
}

void LevelBackground(WorkingImage& image, uint8_t* means) {
    const int blockRows = image.height / 8;
    const int blockColumns = image.width / 8;
    // Fewer than three blocks in either direction leaves the image unchanged. Rows and columns
    // past the last whole block are never touched either.
    if (blockRows < 3 || blockColumns < 3) return;
    for (int i = 0; i < blockRows; ++i) {
        for (int j = 0; j < blockColumns; ++j) {
            int sum = 0;
            for (int r = 8 * i; r < 8 * i + 8; ++r) {
                for (int c = 8 * j; c < 8 * j + 8; ++c) sum += image.At(r, c);
            }
            means[i * blockColumns + j] = static_cast<uint8_t>((sum + 32) / 64);
        }
    }
    auto mean = [&](int i, int j) { return static_cast<int>(means[i * blockColumns + j]); };
    for (int r = 8; r < 8 * (blockRows - 1); ++r) {
        // Block centres lie at 8i + 3.5: weights in sixteenths.
        const int i0 = (2 * r - 7) / 16;
        const int wr = 2 * r - 16 * i0 - 7;
        unsigned char* row = image.Row(r);
        for (int c = 8; c < 8 * (blockColumns - 1); ++c) {
            const int j0 = (2 * c - 7) / 16;
            const int wc = 2 * c - 16 * j0 - 7;
            const int background = ((16 - wr) * ((16 - wc) * mean(i0, j0) + wc * mean(i0, j0 + 1)) +
                                    wr * ((16 - wc) * mean(i0 + 1, j0) + wc * mean(i0 + 1, j0 + 1)) + 128) /
                                   256;
            // Doubling the pixel and subtracting the background keeps a flat area at its level and
            // stretches departures from it.
            row[c] = Clip(2 * row[c] - background);
        }
    }
}

void UnsharpMask(WorkingImage& image, int32_t* scratch) {
    // Smoothed values are kept in sixteenths.
    const int width = image.width;
    int32_t* smoothedRow = scratch;
    int32_t* columnState = scratch + width;
    for (int r = 0; r < image.height; ++r) {
        unsigned char* row = image.Row(r);
        int32_t s = 16 * row[0];
        // The forward pass starts at the first pixel's value, so the left edge is not pulled
        // toward zero. The backward pass continues from the forward pass's last state over the
        // forward results.
        for (int c = 0; c < width; ++c) smoothedRow[c] = s = (3 * s + 16 * row[c]) / 4;
        for (int c = width - 1; c >= 0; --c) smoothedRow[c] = s = (3 * s + smoothedRow[c]) / 4;
        for (int c = 0; c < width; ++c) {
            // The first row seeds the column recursion, and later rows blend 3:1 into it. A
            // uniform 100 gives 1600 everywhere, and the output stays 100.
            columnState[c] = r == 0 ? smoothedRow[c] : (3 * columnState[c] + smoothedRow[c]) / 4;
            row[c] = Clip(2 * row[c] - (columnState[c] + 8) / 16);
        }
    }
}

void Sharpen3x3(WorkingImage& image) {
    for (int r = 1; r + 1 < image.height; ++r) {
        unsigned char* above = image.Row(r - 1);
        const unsigned char* row = image.Row(r);
        const unsigned char* below = image.Row(r + 1);
        for (int c = 1; c + 1 < image.width; ++c) {
            const int neighbours = above[c - 1] + above[c] + above[c + 1] + row[c - 1] + row[c + 1] + below[c - 1] +
                                   below[c] + below[c + 1];
            // A flat area of v gives (16v - 8v) / 8 = v. The last row and the last column keep
            // their old pixels, and row 0 receives shifted results.
            above[c - 1] = Clip((16 * row[c] - neighbours) / 8);
        }
    }
}

void Sharpen5x5(WorkingImage& image, int centreWeight, int divisor, bool brightDilation) {
    for (int r = 2; r + 2 < image.height; ++r) {
        unsigned char* out = image.Row(r - 2);
        const unsigned char* up1 = image.Row(r - 1);
        const unsigned char* row = image.Row(r);
        const unsigned char* down1 = image.Row(r + 1);
        const unsigned char* down2 = image.Row(r + 2);
        for (int c = 2; c + 2 < image.width; ++c) {
            int ring = 0;
            for (int dc = -2; dc <= 2; ++dc) ring += out[c + dc] + down2[c + dc];
            ring += up1[c - 2] + up1[c + 2] + row[c - 2] + row[c + 2] + down1[c - 2] + down1[c + 2];
            const int diagonals = up1[c - 1] + up1[c + 1] + down1[c - 1] + down1[c + 1];
            // The ring has 16 pixels and the diagonals 4, so a flat area keeps its level only when
            // 2 x centreWeight - 20 equals divisor.
            int value = (2 * centreWeight * row[c] - ring - diagonals) / divisor;
            // The rows r and r - 1 read here are not yet overwritten, so the maximum uses original
            // pixels.
            if (brightDilation) value = std::max({value, int{row[c]}, int{up1[c]}, int{row[c - 1]}, int{down1[c]}});
            out[c - 2] = Clip(value);
        }
    }
}

Sharpening ChooseSharpening(const WorkingImage& image) {
    std::array<int, 256> neighbour{};
    std::array<int, 256> fiveApart{};
    std::array<int, 256> alternation{};
    const int w = image.width;
    // Only every other row and column of the central half is sampled. The bounds keep c - 1, c + 5
    // and r + 5 inside the image.
    for (int r = image.height / 4; r < 3 * image.height / 4 && r + 5 < image.height; r += 2) {
        const unsigned char* row = image.Row(r);
        const unsigned char* down = image.Row(r + 1);
        const unsigned char* down5 = image.Row(r + 5);
        for (int c = std::max(1, w / 4); c < 3 * w / 4 && c + 5 < w; c += 2) {
            ++neighbour[static_cast<size_t>(std::abs(row[c + 1] - row[c]))];
            ++neighbour[static_cast<size_t>(std::abs(down[c] - row[c]))];
            ++fiveApart[static_cast<size_t>(std::abs(row[c + 5] - row[c]))];
            ++fiveApart[static_cast<size_t>(std::abs(down5[c] - row[c]))];
            // A pixel beyond both horizontal neighbours alternates.
            const int left = row[c] - row[c - 1];
            const int right = row[c] - row[c + 1];
            if ((left > 0 && right > 0) || (left < 0 && right < 0)) {
                ++alternation[static_cast<size_t>(std::min(std::abs(left), std::abs(right)))];
            }
        }
    }
    const int strongest = LevelOfStrongest(fiveApart, 5);
    // Fewer than five 5-apart differences of at least 12 means too little contrast to filter.
    if (strongest < 12) return Sharpening::Refuse;
    const int edges = LevelOfStrongest(neighbour, 10);
    // Adjacent pixels already differ nearly as much as pixels five apart, so the image counts as
    // sharp.
    if (3 * edges >= strongest) return Sharpening::None;
    const int alternations = LevelOfStrongest(alternation, 5);
    // Example: strongest 60, edges 15 and alternations 25. Then 45 < 60, 21.6 <= 25 and 75 >= 60,
    // which gives Sharpen3x3.
    if (1.44 * edges <= alternations && 3 * alternations >= strongest) return Sharpening::Sharpen3x3;
    return Sharpening::Sharpen5x5;
}

void FilterOutliers(WorkingImage& image) {
    const int h = image.height;
    const int w = image.width;
    for (int c = 2; c + 2 < w; ++c) {
        for (int r = 2; r + 2 < h; ++r) ReplaceOutlier5x5(image, r, c, 4335);
    }
    // The backward sweep sees the forward sweep's replacements and uses a higher limit. The
    // two-pixel border is left out of both sweeps.
    for (int c = w - 3; c >= 2; --c) {
        for (int r = h - 3; r >= 2; --r) ReplaceOutlier5x5(image, r, c, 4590);
    }
    for (int r = 0; r < h; ++r) {
        unsigned char* row = image.Row(r);
        for (int c = 2; c + 2 < w; ++c) {
            const int q = row[c - 2] + row[c - 1] + row[c + 1] + row[c + 2];
            // The replacement is the mean of the pixel and its four row neighbours.
            if (std::abs(4 * row[c] - q) > 512) row[c] = static_cast<unsigned char>((row[c] + q) / 5);
        }
    }
    for (int c = 0; c < w; ++c) {
        for (int r = 2; r + 2 < h; ++r) {
            const int q = image.At(r - 2, c) + image.At(r - 1, c) + image.At(r + 1, c) + image.At(r + 2, c);
            unsigned char& p = image.Row(r)[c];
            if (std::abs(4 * p - q) > 512) p = static_cast<unsigned char>((p + q) / 5);
        }
    }
}

}  // namespace symdec::dm
