/*
 * Binarises the working image in place, tile by tile. Each tile gets a histogram of 2 × 2 pixel
 * means, dark and light levels, and a threshold. It also gets a count of grey alternations along
 * its diagonals, and a presence score from how well its threshold agrees with its neighbours'. The
 * best-scoring tiles become seeds in the queue; Grow appends neighbours to it in two walks, each
 * taking levels from the tiles already taken. Every tile in the bounding box of the taken tiles is
 * then rewritten: untaken tiles become grey 127, and taken tiles are mapped through a grey ramp or
 * filled with one colour. All the steps share the TileTables arrays, which are indexed by t.Index.
 */
#include "datamatrix/tile_binarisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "common/sse2.h"
#include "datamatrix/decoder_context.h"

namespace symdec::dm {
namespace {

// Each bin holds four greys: a 2 × 2 sum divided by 16 is the mean divided by 4, from 0 to 63.
constexpr int kBins = 64;
constexpr int kNoLevel = -1;
constexpr int kUntakenGrey = 127;
constexpr int kMixedTile = -1;
// Limits the seeds SelectSeeds may queue.
constexpr int kMaxQueued = 16000;
// Score of a tile with no threshold or with fewer than two alternations; it is negative, so such a
// tile never seeds.
constexpr int kNoScore = -50;
// The minimum light − dark spread for a tile to get a threshold.
constexpr int kMinThresholdSpread = 20;

using Histogram = std::array<int, kBins>;

size_t At(int index) { return static_cast<size_t>(index); }

// Pixel rows [first, last) and columns of tile (i, j); the last tile row and
// column extend to the covered area's edge.
struct TileArea {
    int top;
    int left;
    int bottom;
    int right;
};

TileArea AreaOf(const TileTables& t, int i, int j) {
    TileArea a{t.top + i * t.size, t.left + j * t.size, t.top + (i + 1) * t.size, t.left + (j + 1) * t.size};
    if (i == t.rows - 1) a.bottom = t.bottom;
    if (j == t.columns - 1) a.right = t.right;
    return a;
}

// Levels are the grey values at the centre of a histogram bin.
int BinLevel(int bin) { return 4 * bin + 2; }

// The first local peak met walking from `start` by `step` (+1 upward for the
// dark level, -1 downward for the light level), or kNoLevel. A peak is a bin
// above each of the three bins behind it and not below the next one, with
// enough samples in it and in the last four bins; the minimums halve after a
// sixth and a quarter of the bin range. The walk gives up once (1 - share) of
// the samples lie behind it.
int FindLevel(const Histogram& h, int samples, int start, int step, float share) {
    // Both minimums scale with the sample count. With 1024 samples, a run needs 48 and a bin 24;
    // after 10 bins walked the bin minimum is 12, and after 16 the run minimum is 24.
    float minimumRun = 2.0f * 6.0f / 256.0f * samples;
    float minimumBin = 6.0f / 256.0f * samples;
    const float giveUp = (1.0f - share) * samples;
    // Bins beyond the range read as 0, so the first bins of a walk are compared against zeros.
    auto bin = [&](int b) { return b >= 0 && b < kBins ? h[At(b)] : 0; };
    int behind = 0;
    for (int b = start, walked = 0; b >= 0 && b < kBins; b += step, ++walked) {
        // With share 0.75 and 1024 samples, the walk gives up once 256 samples lie behind it.
        if (behind >= giveUp) return kNoLevel;
        if (walked == kBins / 6) minimumBin /= 2;
        if (walked == kBins / 4) minimumRun /= 2;
        const int value = bin(b);
        const int run = value + bin(b - step) + bin(b - 2 * step) + bin(b - 3 * step);
        if (value > bin(b - step) && value > bin(b - 2 * step) && value > bin(b - 3 * step) &&
            value >= bin(b + step) && run >= minimumRun && value >= minimumBin) {
            return BinLevel(b);
        }
        behind += value;
    }
    return kNoLevel;
}

// Histograms of the 2 x 2 pixel means of each tile (pairs of rows and
// columns from the tile's top left). A band of tiles is counted row pair by
// row pair: the bins of the whole row pair first, in a loop that vectorises,
// then each tile's share of them.
void TileStatistics(const WorkingImage& image, TileTables& t, float share, uint8_t* bins) {
    const int right = std::min(t.right, image.width);
    std::array<Histogram, kMaxTilesPerAxis> histograms;
    for (int i = 0; i < t.rows; ++i) {
        const int bandTop = t.top + i * t.size;
        const int bandBottom = std::min(i == t.rows - 1 ? t.bottom : bandTop + t.size, image.height);
        std::fill(histograms.begin(), histograms.begin() + t.columns, Histogram{});
        int rowPairs = 0;
        // An odd last row of the band is skipped; rowPairs counts the pairs that were used.
        for (int r = bandTop; r + 1 < bandBottom; r += 2, ++rowPairs) {
            const unsigned char* row = image.Row(r);
            const unsigned char* next = image.Row(r + 1);
            for (int c = t.left; c + 1 < right; ++c) {
                // Computed at every column; each tile then counts every second entry from its own
                // left edge, so pairs start at the tile's left.
                bins[c] = static_cast<uint8_t>((row[c] + row[c + 1] + next[c] + next[c + 1]) / 16);
            }
            for (int j = 0; j < t.columns; ++j) {
                const TileArea a = AreaOf(t, i, j);
                const int end = std::min(a.right, image.width);
                Histogram& h = histograms[At(j)];
                int c = a.left;
                for (; c + 7 < end; c += 8) {  // unrolled: the loop's own steps cost as much as the counting
                    ++h[bins[c]];
                    ++h[bins[c + 2]];
                    ++h[bins[c + 4]];
                    ++h[bins[c + 6]];
                }
                // The remaining pairs; an odd last column is left out, as in the sample count
                // below.
                for (; c + 1 < end; c += 2) ++h[bins[c]];
            }
        }
        for (int j = 0; j < t.columns; ++j) {
            const int index = t.Index(i, j);
            const TileArea a = AreaOf(t, i, j);
            const Histogram& h = histograms[At(j)];
            const int samples = rowPairs * std::max(0, (std::min(a.right, image.width) - a.left) / 2);
            t.dark[At(index)] = t.light[At(index)] = t.threshold[At(index)] = kNoLevel;
            t.minimum[At(index)] = t.maximum[At(index)] = 0;
            if (samples == 0) continue;
            int low = 0;
            while (low < 60 && h[At(low)] == 0) ++low;
            int high = kBins - 1;
            while (high > 3 && h[At(high)] == 0) --high;
            t.minimum[At(index)] = static_cast<int16_t>(4 * low);
            t.maximum[At(index)] = static_cast<int16_t>(4 * high);
            // With fewer than three bins between them, one level is stored: low 20 and high 22
            // give 2 × 42 + 2 = 86, the middle of greys 80–91.
            if (high < low + 3) {  // flat: one level, no threshold
                t.dark[At(index)] = t.light[At(index)] = static_cast<int16_t>(2 * (low + high) + 2);
                continue;
            }
            int dark = FindLevel(h, samples, low, +1, share);
            int light = FindLevel(h, samples, high, -1, share);
            // With only one side found, both levels are equal, so no threshold follows.
            if (dark == kNoLevel) dark = light;
            if (light == kNoLevel) light = dark;
            t.dark[At(index)] = static_cast<int16_t>(dark);
            t.light[At(index)] = static_cast<int16_t>(light);
            if (dark != kNoLevel && light - dark >= kMinThresholdSpread) {
                // For example, dark 42 and light 170 give threshold 106.
                t.threshold[At(index)] = static_cast<int16_t>(std::min((dark + light + 1) / 2, 255));
            }
        }
    }
}

// Direction changes of the grey level along the tile's two diagonals.
int CountAlternations(const WorkingImage& image, const TileTables& t, int i, int j) {
    const int index = t.Index(i, j);
    // An eighth of the spread, rounded: levels 42 and 170 give (128 + 5) / 8 = 16.
    const int swing = (t.light[At(index)] - t.dark[At(index)] + 5) / 8;
    const int top = t.top + i * t.size;
    const int left = t.left + j * t.size;
    int count = 0;
    int registered = 0;  // last registered direction: -1 falling, +1 rising
    int direction = 0;
    int low = image.At(top, left);
    int high = low;
    bool first = true;
    auto visit = [&](int r, int c) {
        const int v = image.At(r, c);
        if (v < low) {
            low = v;
            direction = -1;
        }
        if (v > high) {
            high = v;
            direction = +1;
        }
        // A direction is registered only after the grey moves more than swing since the last
        // registration. The first registration is not counted, so the count is changes of
        // direction.
        if (direction != registered && high - low > swing) {
            if (!first) ++count;
            first = false;
            registered = direction;
            low = high = v;
        }
    };
    // The first diagonal runs down-right from the top-left. The second runs from one row below the
    // top, near the right, down-left to the left edge. Both share one state, clipped to the image.
    const int n = std::min({t.size, image.height - top, image.width - left});
    for (int k = 0; k < n; ++k) visit(top + k, left + k);
    for (int k = 0; k + 1 < n; ++k) visit(top + 1 + k, left + n - 2 - k);
    return count;
}

// Negative scores divide toward zero: −6 / 4 gives −1.
int Truncated(int numerator, int denominator) { return numerator / denominator; }  // toward zero in C++

void PresenceScores(TileTables& t, int maxAlternations) {
    for (int i = 0; i < t.rows; ++i) {
        for (int j = 0; j < t.columns; ++j) {
            const int index = t.Index(i, j);
            const int threshold = t.threshold[At(index)];
            const int a = t.alternations[At(index)];
            if (threshold < 0 || a < 2) {
                t.score[At(index)] = kNoScore;
                continue;
            }
            // 18% of the tile's grey span plus the tile size: minimum 40, maximum 200 and size 16
            // give 28 + 16 = 44.
            const int tolerance = static_cast<int>(0.18f * (t.maximum[At(index)] - t.minimum[At(index)]) + t.size);
            // sumSimilar starts with the tile's own alternations.
            int similar = 0, different = 0, sumSimilar = a, sumDifferent = 0, delta = 0, withLight = 0, block = 0;
            for (int di = -1; di <= 1; ++di) {
                for (int dj = -1; dj <= 1; ++dj) {
                    const int ni = i + di;
                    const int nj = j + dj;
                    if (ni < 0 || nj < 0 || ni >= t.rows || nj >= t.columns) continue;
                    const int n = t.Index(ni, nj);
                    ++block;
                    if (t.light[At(n)] >= 0) ++withLight;
                    // The centre and neighbours without a threshold count only in block and
                    // withLight.
                    if ((di == 0 && dj == 0) || t.threshold[At(n)] < 0) continue;
                    if (std::abs(t.threshold[At(n)] - threshold) <= tolerance) {
                        ++similar;
                        sumSimilar += t.alternations[At(n)];
                        delta += threshold - t.threshold[At(n)];
                    } else {
                        ++different;
                        sumDifferent += t.alternations[At(n)];
                    }
                }
            }
            int base = similar >= 3 ? 32 : similar == 2 ? 27 : similar == 1 ? 16 : 0;
            // The signed sum of threshold differences costs 16 points per tolerance: three similar
            // neighbours, delta 22 and tolerance 44 give 32 − 8 = 24.
            base -= 16 * std::abs(delta) / tolerance;
            int bonus = 0;
            // Bonuses need the differing neighbours to average at most two alternations and more
            // than half the block to have a light level.
            if (sumDifferent <= 2 * different && 2 * withLight > block) {
                if (similar >= 4 && (similar + different) * a >= sumSimilar + 1 + sumDifferent) {
                    bonus = 21;
                } else if (different == 0) {
                    bonus = 20;
                }
            }
            // For example, base 24, bonus 21 and sums 40 − 4 over a maximum of 20 give 4 × (6 + 21
            // + 1) = 112.
            t.score[At(index)] =
                static_cast<int16_t>(4 * (Truncated(base, 4) + bonus + Truncated(sumSimilar - sumDifferent, maxAlternations)));
        }
    }
}

void Take(TileTables& t, int index, int dark, int light) {
    t.dark[At(index)] = static_cast<int16_t>(dark);
    t.light[At(index)] = static_cast<int16_t>(light);
    t.threshold[At(index)] = static_cast<int16_t>((dark + light) / 2);
    t.taken[At(index)] = 1;
    t.queue[At(t.queued++)] = static_cast<int16_t>(index);
}

void SelectSeeds(TileTables& t, std::array<int16_t, kMaxTiles>& order) {
    const int tiles = t.rows * t.columns;
    // Tiles are sorted by score, highest first; stable_sort keeps ties in index order.
    std::iota(order.begin(), order.begin() + tiles, int16_t{0});
    std::stable_sort(order.begin(), order.begin() + tiles,
                     [&](int16_t a, int16_t b) { return t.score[At(a)] > t.score[At(b)]; });
    // The first nine positive scores are always taken; after that, a score below bar stops the
    // walk. With at least 64 tiles the limit is relaxed once. For example, with 320 tiles, 10
    // taken and a score of 85, minimum becomes 18 and bar 75, so the walk continues while scores
    // reach 75 and queued stays within 19.
    int minimum = 8;
    int bar = 100;
    for (int k = 0; k < tiles && t.queued < kMaxQueued; ++k) {
        const int index = order[At(k)];
        const int score = t.score[At(index)];
        if (score <= 0) break;
        if (t.queued >= minimum + 1 && score < bar) {
            if (tiles < 64) break;
            minimum = std::min(std::max(minimum, tiles / 32 + 8), 23);
            if (t.queued > minimum + 1 || score - 10 < 60) break;
            bar = score - 10;
        }
        Take(t, index, t.dark[At(index)], t.light[At(index)]);
    }
}

// Decides whether neighbour n of a taken tile is taken, and with which levels.
void ConsiderNeighbour(TileTables& t, int ni, int nj, bool secondWalk) {
    const int n = t.Index(ni, nj);
    const int dn = t.dark[At(n)];
    const int ln = t.light[At(n)];
    const int tn = t.threshold[At(n)];
    int count = 0, lightSum = 0, darkSum = 0;
    // The neighbour's own levels count once when it has a threshold of at least 1.
    if (tn >= 1) {
        count = 1;
        lightSum = ln;
        darkSum = dn;
    }
    // A neighbour without a dark level starts the extremes at neutral values, 0 and 255.
    int maxLight = dn < 0 ? 0 : ln;
    int minDark = dn < 0 ? 255 : dn;
    int similar = 0, different = 0;
    const int tolerance = static_cast<int>(0.18f * (ln - dn));
    for (int i = std::max(ni - 1, 0); i <= std::min(ni + 1, t.rows - 1); ++i) {
        for (int j = std::max(nj - 1, 0); j <= std::min(nj + 1, t.columns - 1); ++j) {
            const int x = t.Index(i, j);
            if (t.taken[At(x)]) {
                ++count;
                lightSum += t.light[At(x)];
                darkSum += t.dark[At(x)];
                if (tn > 0) (std::abs(tn - t.threshold[At(x)]) < tolerance ? similar : different)++;
            }
            if (t.dark[At(x)] >= 0 && t.light[At(x)] >= 0) {
                maxLight = std::max<int>(maxLight, t.light[At(x)]);
                minDark = std::min<int>(minDark, t.dark[At(x)]);
            }
        }
    }
    // Six or more taken tiles with similar thresholds let the neighbour keep its own levels.
    if (similar >= 6) return Take(t, n, dn, ln);
    if (count == 0) return;
    const int meanLight = lightSum / count;
    const int meanDark = darkSum / count + 1;
    // While fewer than 15 tiles are queued, any tile next to a taken one takes the means.
    if (t.queued < 15) return Take(t, n, meanDark, meanLight);
    if (count < 2) return;
    if (dn < 0 || tn >= 0) {
        // A block spread wider than 7/4 of the means' spread pulls the levels halfway to the
        // extremes. Means 50/170 with extremes 10 and 230 give 880 > 840, so the levels become 30
        // and 200.
        if (count >= 3 && 4 * (maxLight - minDark) > 7 * (meanLight - meanDark)) {
            return Take(t, n, (meanDark + 1 + minDark) / 2, (meanLight + maxLight) / 2);
        }
        // Own levels inside the means' range are kept when mostly similar; otherwise the means are
        // used.
        if (dn >= meanDark && ln <= meanLight) {
            return similar >= 2 && different <= 1 ? Take(t, n, dn, ln) : Take(t, n, meanDark, meanLight);
        }
    } else {
        int dark = dn;
        int light = ln;
        // This branch is for a tile with levels but no threshold. A light level within a ninth of
        // the mean spread below meanLight marks a light tile. With means 50 and 170, light 160
        // qualifies, giving levels 50 and 165. The next test handles a dark tile the same way.
        if (meanDark + 8 * meanLight <= 9 * ln) {
            dark = meanDark;
            light = (meanLight + ln) / 2;
        } else if (9 * dn <= meanLight + 8 * meanDark) {
            light = meanLight;
            dark = (dn + 1 + meanDark) / 2;
        }
        if (light - dark >= kMinThresholdSpread) return Take(t, n, dark, light);
    }
    // Only the second walk takes every remaining neighbour, using levels averaged over the block
    // and its extremes.
    if (secondWalk) Take(t, n, (minDark + darkSum) / (count + 1) + 1, (maxLight + lightSum) / (count + 1));
}

void Grow(TileTables& t) {
    static constexpr int kOffsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (int walk = 0; walk < 2; ++walk) {
        // The queue grows during a walk, so tiles taken in it are visited in the same walk.
        for (int q = 0; q < t.queued; ++q) {
            const int index = t.queue[At(q)];
            const int i = index / t.columns;
            const int j = index % t.columns;
            for (const auto& offset : kOffsets) {
                const int ni = i + offset[0];
                const int nj = j + offset[1];
                if (ni < 0 || nj < 0 || ni >= t.rows || nj >= t.columns || t.taken[At(t.Index(ni, nj))]) continue;
                ConsiderNeighbour(t, ni, nj, walk == 1);
            }
        }
    }
}

// Levels used to map a taken tile: its own on the border of the box, else
// weighted over its taken 3 x 3 block (missing neighbours' weight going to
// the tile itself).
void MappingLevels(const TileTables& t, int i, int j, bool border, int& dark, int& light) {
    const int index = t.Index(i, j);
    dark = t.dark[At(index)];
    light = t.light[At(index)];
    if (border) return;
    // Edge neighbours weigh 2 and diagonal ones 1, and the tile itself 20, making 32 in all. A
    // tile not on the box border has all eight neighbours inside the tables.
    int darkSum = 0, lightSum = 0, ownWeight = 20;
    for (int di = -1; di <= 1; ++di) {
        for (int dj = -1; dj <= 1; ++dj) {
            if (di == 0 && dj == 0) continue;
            const int weight = di == 0 || dj == 0 ? 2 : 1;
            const int n = t.Index(i + di, j + dj);
            if (!t.taken[At(n)]) {
                ownWeight += weight;
                continue;
            }
            darkSum += weight * t.dark[At(n)];
            lightSum += weight * t.light[At(n)];
        }
    }
    dark = (darkSum + ownWeight * dark) / 32 + 1;
    light = (lightSum + ownWeight * light) / 32;
}

// The grey mapping of a tile with levels `dark` and `light`: grey v maps to
// 0 below the ramp, to 128 + (v - mid) x slope on it (|v - mid| < ramp) and
// to 255 above it; without a ramp, 0 below mid and 255 from mid up.
struct GreyMapping {
    int mid;
    int slope;
    int rampStart;  // first grey on the ramp
    int rampEnd;    // first grey above it

    GreyMapping(int dark, int light) {
        // For example, dark 40 and light 200 give mid 120, ramp 23, slope 5, and ramp greys
        // 98–142. Grey 130 maps to 178.
        mid = std::clamp((dark + 1 + light) / 2, 0, 255);
        // When light is no more than mid + 1 there is no ramp, only a hard threshold at mid.
        const int ramp = light > mid + 1 ? static_cast<int>(0.3f * (light - mid - 1)) : 0;
        slope = ramp > 0 ? 127 / ramp : 0;
        rampStart = ramp > 0 ? std::max(mid - ramp + 1, 0) : mid;
        rampEnd = ramp > 0 ? std::min(mid + ramp, 256) : mid;
    }
    uint8_t Map(int v) const {
        if (v < rampStart) return 0;
        if (v >= rampEnd) return 255;
        return static_cast<uint8_t>(128 + (v - mid) * slope);
    }
};

#ifdef SYMDEC64_SSE2
// Sixteen pixels mapped in 16-bit lanes: on the ramp |v - mid| x slope stays
// below 2^15, off it the lane is replaced by 0 or 255.
class MappingLanes {
public:
    explicit MappingLanes(const GreyMapping& m)
        : mid_(_mm_set1_epi16(static_cast<int16_t>(m.mid))),
          slope_(_mm_set1_epi16(static_cast<int16_t>(m.slope))),
          rampStart_(_mm_set1_epi16(static_cast<int16_t>(m.rampStart))),
          rampLast_(_mm_set1_epi16(static_cast<int16_t>(m.rampEnd - 1))) {}

    __m128i Map(__m128i pixels) const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(Half(_mm_unpacklo_epi8(pixels, zero)), Half(_mm_unpackhi_epi8(pixels, zero)));
    }

private:
    __m128i Half(__m128i v) const {
        // (v − mid) × slope in 16-bit lanes; lanes off the ramp are replaced next.
        const __m128i ramp = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(v, mid_), slope_), _mm_set1_epi16(128));
        const __m128i below = _mm_cmplt_epi16(v, rampStart_);
        const __m128i above = _mm_cmpgt_epi16(v, rampLast_);
        // Lanes above the ramp are all ones, shifted right by 8 to 255; lanes below the ramp
        // become 0.
        return _mm_or_si128(_mm_andnot_si128(_mm_or_si128(below, above), ramp), _mm_srli_epi16(above, 8));
    }

    __m128i mid_;
    __m128i slope_;
    __m128i rampStart_;
    __m128i rampLast_;
};
#endif

// Maps the tile's pixels; returns their common value when all became the
// same, else kMixedTile.
int MapTile(WorkingImage& image, const TileArea& a, int dark, int light) {
    const GreyMapping mapping(dark, light);
    unsigned any = 0;
    unsigned all = 255;
#ifdef SYMDEC64_SSE2
    const int width = a.right - a.left;
    if (width >= 16) {
        // Rows as 16-pixel blocks; the last block overlaps the one before it
        // and is mapped from the row's original pixels, so it is computed
        // before the others are stored.
        const MappingLanes lanes(mapping);
        __m128i anyLanes = _mm_setzero_si128();
        __m128i allLanes = _mm_set1_epi8(-1);
        for (int r = a.top; r < a.bottom; ++r) {
            unsigned char* row = image.Row(r) + a.left;
            // The block of the rightmost 16 pixels is mapped from the original pixels before the
            // overlapping blocks are stored, since mapping an already mapped pixel changes it
            // again (178 becomes 255).
            auto* lastBlock = reinterpret_cast<__m128i*>(row + width - 16);
            const __m128i last = lanes.Map(_mm_loadu_si128(lastBlock));
            for (int c = 0; c + 16 < width; c += 16) {
                auto* block = reinterpret_cast<__m128i*>(row + c);
                const __m128i mapped = lanes.Map(_mm_loadu_si128(block));
                _mm_storeu_si128(block, mapped);
                anyLanes = _mm_or_si128(anyLanes, mapped);
                allLanes = _mm_and_si128(allLanes, mapped);
            }
            _mm_storeu_si128(lastBlock, last);
            anyLanes = _mm_or_si128(anyLanes, last);
            allLanes = _mm_and_si128(allLanes, last);
        }
        alignas(16) uint8_t anyBytes[16];
        alignas(16) uint8_t allBytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(anyBytes), anyLanes);
        _mm_store_si128(reinterpret_cast<__m128i*>(allBytes), allLanes);
        // The OR and the AND of all pixels agree only when every pixel has the same value: 0 and
        // 255 give 255 and 0, which is mixed.
        for (int k = 0; k < 16; ++k) {
            any |= anyBytes[k];
            all &= allBytes[k];
        }
        return any == all ? static_cast<int>(any) : kMixedTile;
    }
#endif
    for (int r = a.top; r < a.bottom; ++r) {
        unsigned char* row = image.Row(r);
        for (int c = a.left; c < a.right; ++c) {
            const uint8_t v = mapping.Map(row[c]);
            row[c] = v;
            any |= v;
            all &= v;
        }
    }
    return any == all ? static_cast<int>(any) : kMixedTile;
}

int FillTile(WorkingImage& image, const TileArea& a, uint8_t value) {
    for (int r = a.top; r < a.bottom; ++r) std::fill(image.Row(r) + a.left, image.Row(r) + a.right, value);
    return value;
}

// Levels typical of the symbol: the median dark and light levels of the seeds.
struct SeedLevels {
    int dark = 0;
    int light = 255;
    int Contrast() const { return light - dark; }
};

SeedLevels TypicalSeedLevels(const TileTables& t, int seeds) {
    SeedLevels levels;
    // With no seeds, the levels stay 0 and 255, a contrast of 255.
    if (seeds == 0) return levels;
    std::array<int16_t, kMaxTiles> darks;
    std::array<int16_t, kMaxTiles> lights;
    for (int q = 0; q < seeds; ++q) {
        const int index = t.queue[At(q)];
        darks[At(q)] = t.dark[At(index)];
        lights[At(q)] = t.light[At(index)];
    }
    // The median by nth_element; an even count gives the upper middle value.
    std::nth_element(darks.begin(), darks.begin() + seeds / 2, darks.begin() + seeds);
    std::nth_element(lights.begin(), lights.begin() + seeds / 2, lights.begin() + seeds);
    levels.dark = darks[At(seeds / 2)];
    levels.light = lights[At(seeds / 2)];
    return levels;
}

void Binarise(WorkingImage& image, TileTables& t, const SeedLevels& seed) {
    // The bounding box of the taken tiles. With none, top > bottom, so the loops below do nothing.
    int top = t.rows, left = t.columns, bottom = -1, right = -1;
    for (int q = 0; q < t.queued; ++q) {
        const int i = t.queue[At(q)] / t.columns;
        const int j = t.queue[At(q)] % t.columns;
        top = std::min(top, i);
        bottom = std::max(bottom, i);
        left = std::min(left, j);
        right = std::max(right, j);
    }
    // The mapped rectangle in pixels, left at zero when nothing was taken.
    t.mappedTop = t.mappedLeft = t.mappedBottom = t.mappedRight = 0;
    if (t.queued > 0) {
        const TileArea first = AreaOf(t, top, left);
        const TileArea last = AreaOf(t, bottom, right);
        t.mappedTop = first.top;
        t.mappedLeft = first.left;
        t.mappedBottom = std::min(last.bottom, image.height);
        t.mappedRight = std::min(last.right, image.width);
    }
    std::fill(t.uniform.begin(), t.uniform.begin() + t.rows * t.columns, int16_t{kMixedTile});
    for (int i = top; i <= bottom; ++i) {
        for (int j = left; j <= right; ++j) {
            TileArea a = AreaOf(t, i, j);
            a.bottom = std::min(a.bottom, image.height);
            a.right = std::min(a.right, image.width);
            int16_t& uniform = t.uniform[At(t.Index(i, j))];
            if (!t.taken[At(t.Index(i, j))]) {
                // An untaken tile inside the box is filled with grey 127, which becomes its
                // uniform value.
                uniform = static_cast<int16_t>(FillTile(image, a, kUntakenGrey));
                continue;
            }
            int dark = 0;
            int light = 0;
            // Tiles on the box border use their own levels, so MappingLevels reads neighbours only
            // inside the box.
            MappingLevels(t, i, j, i == top || i == bottom || j == left || j == right, dark, light);
            const int index = t.Index(i, j);
            // The middle of the tile's grey span, plus 2.
            const int level = (t.minimum[At(index)] + t.maximum[At(index)]) / 2 + 2;
            // For example, a seed contrast of 160 and a tile spread of 30 give 120 < 160, so the
            // seed levels are used.
            if (4 * (light - dark) < seed.Contrast()) {
                // Levels far weaker than the symbol's (a label's edge, a
                // shadow, a few modules in a corner of the tile): mapped
                // with the symbol's typical levels instead.
                uniform = static_cast<int16_t>(MapTile(image, a, seed.dark, seed.light));
            } else if (3 * (t.maximum[At(index)] - t.minimum[At(index)]) < light - dark) {
                // Far less contrast than its levels: one colour; mapping its
                // noise around a nearby threshold would only make speckle.
                uniform = static_cast<int16_t>(FillTile(image, a, level >= (dark + 1 + light) / 2 ? 255 : 0));
            } else {
                uniform = static_cast<int16_t>(MapTile(image, a, dark, light));
            }
        }
    }
}

void AnalyseAndBinarise(DmDecoder& d) {
    TileTables& t = d.tiles;
    WorkingImage& image = d.image;
    // The queue and taken flags restart, so each run grows from fresh seeds.
    t.queued = 0;
    const int tiles = t.rows * t.columns;
    std::fill(t.taken.begin(), t.taken.begin() + tiles, uint8_t{0});
    // rowBytes serves as the per-column scratch of 2 × 2 bins.
    TileStatistics(image, t, image.darkShare, d.rowBytes.data());
    // Starts at 1, so the division in PresenceScores never divides by zero.
    int maxAlternations = 1;
    for (int i = 0; i < t.rows; ++i) {
        for (int j = 0; j < t.columns; ++j) {
            const int index = t.Index(i, j);
            const int count = t.threshold[At(index)] >= 0 ? CountAlternations(image, t, i, j) : 0;
            t.alternations[At(index)] = static_cast<int16_t>(count);
            maxAlternations = std::max(maxAlternations, count);
        }
    }
    PresenceScores(t, maxAlternations);
    SelectSeeds(t, t.order);
    // Grow appends after the seeds, so the first `seeds` queue entries stay the seeds that
    // TypicalSeedLevels reads.
    const int seeds = t.queued;
    const SeedLevels seedLevels = TypicalSeedLevels(t, seeds);
    Grow(t);
    Binarise(image, t, seedLevels);
}

}  // namespace

void BinariseTiles(DmDecoder& d) {
    TileTables& t = d.tiles;
    // A local re-binarisation (BinariseArea) may have left smaller tiles.
    t.size = t.imageSize;
    t.top = t.left = 0;
    t.bottom = d.image.height;
    t.right = d.image.width;
    // Only whole tiles are counted; AreaOf extends the last row and column of tiles to the image
    // edge.
    t.rows = d.image.height / t.size;
    t.columns = d.image.width / t.size;
    t.mappedTop = t.mappedLeft = t.mappedBottom = t.mappedRight = 0;
    // A tiny image, or one smaller than a tile, gets no tiles, so nothing is mapped and the mapped
    // rectangle stays zero.
    if ((d.image.height < 10 && d.image.width < 10) || t.rows < 1 || t.columns < 1) {
        t.rows = t.columns = 0;
        return;
    }
    AnalyseAndBinarise(d);
}

void BinariseArea(DmDecoder& d, int top, int left, int bottom, int right, int tileSize) {
    TileTables& t = d.tiles;
    const int height = bottom - top;
    const int width = right - left;
    // Since size is greater than height / kMaxTilesPerAxis, the tile rows stay below
    // kMaxTilesPerAxis; the same holds for columns.
    t.size = std::max({tileSize, height / kMaxTilesPerAxis + 1, width / kMaxTilesPerAxis + 1});
    t.top = top;
    t.left = left;
    t.bottom = bottom;
    t.right = right;
    t.rows = height / t.size;
    t.columns = width / t.size;
    // An area smaller than one tile is neither analysed nor mapped.
    if (t.rows < 1 || t.columns < 1) return;
    AnalyseAndBinarise(d);
}

}  // namespace symdec::dm
