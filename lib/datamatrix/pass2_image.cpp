/*
 * Flattens uneven lighting in the working image. For each 12 × 12 block it takes a grey range and
 * a weighted mean, then seeds low-range blocks as background under a rising range bound. The
 * seeds' means spread and smooth into similar neighbours, and every pixel is mapped through a
 * steep ramp by its difference from a smoothed per-block background. The steps share the decoder's
 * BlockTables and run in BuildPass2Image's order. Pixels change only in the final mapping, so a
 * false return leaves the image as it was.
 */
#include "datamatrix/pass2_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "datamatrix/decoder_context.h"

namespace symdec::dm {
namespace {

constexpr int kBlock = 12;
constexpr int kSweeps = 16;

size_t At(int index) { return static_cast<size_t>(index); }

struct Levels {
    int minimum = 255;  // overall minimum and maximum of the block samples
    int maximum = 0;
};

// Range and mean of every block from a few samples around its centre; border
// blocks copy them from their nearest inner block.
Levels BlockStatistics(const WorkingImage& image, BlockTables& b) {
    Levels levels;
    for (int i = 1; i + 1 < b.rows; ++i) {
        for (int j = 1; j + 1 < b.columns; ++j) {
            // Only inner blocks are sampled. Their farthest samples reach 12 pixels from the
            // centre at 12i + 6, so for 1 ≤ i ≤ rows − 2 they stay within rows 6 to 12·rows − 6,
            // inside the image.
            const int r = kBlock * i + 6;
            const int c = kBlock * j + 6;
            auto p = [&](int dr, int dc) { return static_cast<int>(image.At(r + dr, c + dc)); };
            const int centre = p(0, 0);
            const int diagonal[4] = {p(-5, -5), p(5, 5), p(-5, 5), p(5, -5)};
            const int low = std::min({centre, diagonal[0], diagonal[1], diagonal[2], diagonal[3]});
            const int high = std::max({centre, diagonal[0], diagonal[1], diagonal[2], diagonal[3]});
            // A saddle is a centre lying between two opposite diagonal samples by more than a
            // little: a product below −36, such as +10 and −4. A saddle weights the near extremes
            // more.
            const bool saddle = (centre - diagonal[0]) * (centre - diagonal[1]) < -36 ||
                                (centre - diagonal[2]) * (centre - diagonal[3]) < -36;
            const int k = saddle ? 8 : 5;
            const int far = p(-12, 0) + p(12, 0) + p(0, -12) + p(0, 12) + p(-9, -9) + p(-9, 9) + p(9, -9) + p(9, 9);
            const int index = i * b.columns + j;
            b.range[At(index)] = static_cast<uint8_t>(high - low);
            // Mean of low and high, counted k times each, and the eight far samples, with weights
            // summing to 2k + 8 (18, or 24 for a saddle).
            b.mean[At(index)] = static_cast<uint8_t>((k * (low + high) + far + 4) / (2 * k + 8));
            levels.minimum = std::min(levels.minimum, low);
            levels.maximum = std::max(levels.maximum, high);
        }
    }
    for (int i = 0; i < b.rows; ++i) {
        for (int j = 0; j < b.columns; ++j) {
            // Border blocks copy their nearest inner block; inner blocks map onto themselves.
            const int inner = std::clamp(i, 1, b.rows - 2) * b.columns + std::clamp(j, 1, b.columns - 2);
            b.range[At(i * b.columns + j)] = b.range[At(inner)];
            b.mean[At(i * b.columns + j)] = b.mean[At(inner)];
        }
    }
    return levels;
}

// Mean range of the central half's blocks that have contrast; 0 when too few do.
int MeanRange(const BlockTables& b) {
    int sum = 0;
    int count = 0;
    // Only the central half of the block grid counts, and blocks with a range below 6 are skipped.
    for (int i = b.rows / 4; i < 3 * b.rows / 4; ++i) {
        for (int j = b.columns / 4; j < 3 * b.columns / 4; ++j) {
            const int range = b.range[At(i * b.columns + j)];
            if (range < 6) continue;
            sum += range;
            ++count;
        }
    }
    // At least blocks/128 + 4 contrasted blocks are needed; for example, 40 × 30 blocks need 13.
    return count < b.rows * b.columns / 128 + 4 ? 0 : sum / count;
}

// Low-contrast blocks on a sparse lattice of the central three quarters,
// with a range bound rising until enough are found; returns the final bound.
int SeedBackground(BlockTables& b, int meanRange, int& queued) {
    const int blocks = b.rows * b.columns;
    int bound = meanRange;
    int step = meanRange;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        const int before = queued;
        // Every third block in each direction. The start phase cycles through all nine offsets
        // over the first nine sweeps, so later sweeps reach blocks skipped earlier.
        for (int i = b.rows / 8 + sweep % 3; i < 7 * b.rows / 8; i += 3) {
            for (int j = b.columns / 8 + sweep / 3 % 3; j < 7 * b.columns / 8; j += 3) {
                const int index = i * b.columns + j;
                if (b.marked[At(index)] || b.range[At(index)] >= bound) continue;
                b.marked[At(index)] = 1;
                b.queue[At(queued++)] = index;
            }
        }
        // Stops once a third of all blocks are queued or the bound reaches five steps. With mean
        // range 20 and an unchanged step, seeds are taken at bounds 20, 40, 60, 80 and 100.
        if (3 * queued >= blocks || bound >= std::min(5 * step, 255)) break;
        // The step shrinks by a quarter when the queue more than doubled plus 16, and grows by a
        // third when a sweep added at most two. The bound rises by at least 1 each sweep.
        if (queued > 2 * before + 16) {
            step -= step / 4;
        } else if (queued - before <= 2) {
            step += step / 3;
        }
        bound += std::max(step, 1);
    }
    return bound;
}

// Spreads the background level from the seeds to similar neighbours.
void GrowBackground(BlockTables& b, int bound, int queued) {
    const int blocks = b.rows * b.columns;
    // Neighbours whose mean lies within min(bound, 64) grey levels of the block's mean count as
    // the same background.
    const int limit = std::min(bound, 64);
    int marked = queued;
    static constexpr int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The queue works as a stack, newest first. Growth stops once more than half of the blocks are
    // marked.
    while (queued > 0 && 2 * marked <= blocks) {
        const int index = b.queue[At(--queued)];
        const int i = index / b.columns;
        const int j = index % b.columns;
        const int mean = b.mean[At(index)];
        int qualified = 0;
        int previousSum = 0;
        for (const auto& offset : kOffsets) {
            const int ni = i + offset[0];
            const int nj = j + offset[1];
            if (ni < 0 || nj < 0 || ni >= b.rows || nj >= b.columns) continue;
            const int n = ni * b.columns + nj;
            const int neighbourMean = b.mean[At(n)];
            if (std::abs(neighbourMean - mean) > limit) continue;
            ++qualified;
            previousSum += neighbourMean;
            // Each qualifying neighbour is pulled halfway toward this block, rounding up, and it
            // is queued only the first time.
            b.mean[At(n)] = static_cast<uint8_t>((neighbourMean + 1 + mean) / 2);
            if (!b.marked[At(n)]) {
                b.marked[At(n)] = 1;
                b.queue[At(queued++)] = n;
                ++marked;
            }
        }
        // The block itself moves a quarter of the way toward the earlier means of its qualified
        // neighbours.
        if (qualified > 0) b.mean[At(index)] = static_cast<uint8_t>((previousSum / qualified + 3 * (mean + 1)) / 4);
    }
}

void MapBlocks(WorkingImage& image, const BlockTables& b, const Levels& levels, int meanRange) {
    // Midpoint of the overall sample range; it gets a weight of 1/16 in every block's background.
    const int b0 = (levels.minimum + 1 + levels.maximum) / 2;
    const int halfRange = meanRange < 4 ? 1 : meanRange / 2;
    // Half-width of the ramp, limited to 4..24 levels; for example, mean range 20 and levels
    // 30..230 give (10 + 25) / 3 = 11.
    const int w = std::clamp((halfRange + (levels.maximum - levels.minimum) / 8) / 3, 4, 24);
    // The grey of every difference from the background, -255 .. 255: one
    // table for the image instead of a division per pixel.
    std::array<uint8_t, 511> greyOf;
    for (int difference = -255; difference <= 255; ++difference) {
        // Beyond ±w the result is black or white; inside, it is 127 plus the scaled difference, so
        // +5 with w = 11 gives 184.
        greyOf[At(difference + 255)] = difference < -w ? 0 : difference > w ? 255 : static_cast<uint8_t>(127 + difference * 127 / w);
    }
    for (int i = 0; i < b.rows; ++i) {
        for (int j = 0; j < b.columns; ++j) {
            int sum = 8 * b.mean[At(i * b.columns + j)];
            int weight = 8;
            for (int ni = std::max(i - 1, 0); ni <= std::min(i + 1, b.rows - 1); ++ni) {
                for (int nj = std::max(j - 1, 0); nj <= std::min(j + 1, b.columns - 1); ++nj) {
                    if (ni == i && nj == j) continue;
                    sum += b.mean[At(ni * b.columns + nj)];
                    ++weight;
                }
            }
            // Rounded mean, with weight 8 for the block and 1 for each of its up to eight
            // neighbours.
            const int m = (2 * sum + weight) / (2 * weight);
            const int background = (b0 + 8 + 15 * m) / 16;
            // The last block row and column extend to the image edge, covering the pixels left
            // over by the division by 12.
            const int bottom = i == b.rows - 1 ? image.height : kBlock * (i + 1);
            const int right = j == b.columns - 1 ? image.width : kBlock * (j + 1);
            // greyAbove[p] is greyOf at index p − background + 255, the entry for difference p −
            // background. Both values lie in 0..255, so the index stays within 0..510.
            const uint8_t* greyAbove = greyOf.data() + 255 - background;  // indexed by the pixel's grey
            for (int r = kBlock * i; r < bottom; ++r) {
                unsigned char* row = image.Row(r);
                for (int c = kBlock * j; c < right; ++c) row[c] = greyAbove[row[c]];
            }
        }
    }
}

}  // namespace

bool BuildPass2Image(DmDecoder& d) {
    BlockTables& b = d.blocks;
    b.rows = d.image.height / kBlock;
    b.columns = d.image.width / kBlock;
    // At least 3 × 3 blocks are needed so that one inner block can be sampled.
    if (b.rows < 3 || b.columns < 3) return false;
    const Levels levels = BlockStatistics(d.image, b);
    const int meanRange = MeanRange(b);
    if (meanRange == 0) return false;
    // Only the marks of this grid are cleared; seeding relies on them starting at 0.
    std::fill(b.marked.data(), b.marked.data() + b.rows * b.columns, uint8_t{0});
    int queued = 0;
    const int bound = SeedBackground(b, meanRange, queued);
    GrowBackground(b, bound, queued);
    MapBlocks(d.image, b, levels, meanRange);
    return true;
}

}  // namespace symdec::dm
