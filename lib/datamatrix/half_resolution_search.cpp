/*
 * Finds Data Matrix candidates on the half-resolution buffer that image preparation filled. Pass 1
 * turns that buffer into an edge-strength image and widens the strong edges until the spacing
 * between modules is bridged. It then classifies grid cells on the result, restores the unfiltered
 * image and binarises it again before the search. Pass 2 skips the edge work and searches the
 * pass-2 image. Both passes overwrite the decoder's shared working image and row scratch in place.
 */
#include "datamatrix/half_resolution_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datamatrix/candidate_search.h"
#include "datamatrix/coarse_grid.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/pass2_image.h"
#include "datamatrix/tile_binarisation.h"

namespace symdec::dm {
namespace {

// Either half-resolution side below this many pixels makes the search return -1 without touching
// the image.
constexpr int kMinimumSide = 36;
constexpr int kStrongEdge = 25;
constexpr int kLongestGap = 40;
constexpr int kGapSamples = 800;
// Passed where pass 2 passes the caller's polarity option, because the edge image shows a symbol
// as a light area.
constexpr int kLightFeatures = 2;

// Edge strength of the half-resolution image: the two diagonal differences
// of each 2 x 2 block. The last row and column have no block and are 0.
void BuildEdgeImage(DmDecoder& d) {
    WorkingImage& image = d.image;
    const int h = image.halfHeight;
    const int w = image.halfWidth;
    const uint8_t* p = d.current->halfImage.data();
    image.height = h;
    image.width = w;
    image.PointRows(h);
    for (int r = 0; r + 1 < h; ++r) {
        const uint8_t* top = p + static_cast<size_t>(r) * static_cast<size_t>(w);
        const uint8_t* bottom = top + w;
        unsigned char* out = image.Row(r);
        for (int c = 0; c + 1 < w; ++c) {
            // Take top 200 and 60 above bottom 180 and 40: this gives (|200 - 40| + |180 - 60|) /
            // 2 = 140. The mean of two differences never exceeds 255.
            out[c] = static_cast<unsigned char>((std::abs(top[c] - bottom[c + 1]) + std::abs(bottom[c] - top[c + 1])) / 2);
        }
        out[w - 1] = 0;
    }
    std::memset(image.Row(h - 1), 0, static_cast<size_t>(w));
}

// Typical gap between strong edges: the median length of weak runs bounded
// by strong pixels on every third row (the module size, roughly).
int SpotSize(const WorkingImage& image) {
    std::vector<int> gaps;
    gaps.reserve(kGapSamples);
    for (int r = 1; r < image.height && static_cast<int>(gaps.size()) < kGapSamples; r += 3) {
        const unsigned char* row = image.Row(r);
        int lastStrong = -1;
        for (int c = 0; c < image.width && static_cast<int>(gaps.size()) < kGapSamples; ++c) {
            if (row[c] < kStrongEdge) continue;
            // Strong pixels at columns 10 and 16 give a gap of 5. Adjacent strong pixels give 0,
            // and the first strong pixel of a row has no left bound, so neither case is counted.
            const int gap = c - lastStrong - 1;
            if (lastStrong >= 0 && gap > 0 && gap <= kLongestGap) gaps.push_back(gap);
            lastStrong = c;
        }
    }
    if (gaps.empty()) return 0;
    // The element at size / 2 is the upper median for an even count. With no gaps the result is 0,
    // which makes CloseGaps run no iterations.
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// Raises every pixel to the weaker of its brightest opposite-neighbour pair:
// a gap between two edges closes by a pixel from each side.
void CloseGaps(DmDecoder& d, int iterations) {
    WorkingImage& image = d.image;
    const int w = image.width;
    // Two rows of ints. `above` keeps the previous row as it was before this iteration changed it,
    // and `current` holds an unmodified copy of the row being changed. Every pixel of one
    // iteration is therefore computed from pre-iteration values.
    int32_t* above = d.rowScratch.data();
    int32_t* current = above + w;
    for (int k = 0; k < iterations; ++k) {
        for (int c = 0; c < w; ++c) above[c] = image.Row(0)[c];
        // The first and last rows, and within each row the first and last columns, are never
        // changed.
        for (int r = 1; r + 1 < image.height; ++r) {
            unsigned char* row = image.Row(r);
            const unsigned char* below = image.Row(r + 1);
            for (int c = 0; c < w; ++c) current[c] = row[c];
            for (int c = 1; c + 1 < w; ++c) {
                const int pairs[4] = {std::min(above[c], int{below[c]}), std::min(current[c - 1], current[c + 1]),
                                      std::min(above[c - 1], int{below[c + 1]}), std::min(above[c + 1], int{below[c - 1]})};
                // A pixel rises only when both pixels of some opposite pair are brighter than it.
                // Each iteration therefore shortens a dark gap between two strong edges by one
                // pixel at either end.
                row[c] = static_cast<unsigned char>(std::max({current[c], pairs[0], pairs[1], pairs[2], pairs[3]}));
            }
            // The saved original of this row becomes the next row's `above`, and the old buffer is
            // reused for the next copy.
            std::swap(above, current);
        }
    }
}

}  // namespace

int HalfResolutionSearch(DmDecoder& d, int pass) {
    WorkingImage& image = d.image;
    if (image.halfHeight < kMinimumSide || image.halfWidth < kMinimumSide || d.current->halfImage.size() == 0) return -1;
    d.search.halfResolution = true;
    if (pass == 1) {
        BuildEdgeImage(d);
        // Half the typical gap in iterations closes gaps of about that size, working from both
        // sides at once.
        CloseGaps(d, SpotSize(image) / 2);
        BinariseTiles(d);
        ClassifyGrid(d, kLightFeatures);
        // The cell classification made on the edge image is kept, while the tiles are binarised
        // again from the restored pixels.
        RestoreUnfilteredImage(d);
        BinariseTiles(d);
        return SearchClassifiedGrid(d, 1, kLightFeatures);
    }
    RestoreUnfilteredImage(d);
    // When no pass-2 image can be built, the records found so far are returned unchanged.
    if (!BuildPass2Image(d)) return d.recordCount;
    ReclassifyGrid(d, d.options.polarity);
    return SearchClassifiedGrid(d, 2, d.options.polarity);
}

}  // namespace symdec::dm
