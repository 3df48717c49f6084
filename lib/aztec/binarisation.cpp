#include "aztec/binarisation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/sse2.h"

namespace symdec::aztec {
namespace {

constexpr int kUndecidedBand = 5;
// A dark pixel stays dark when at least this many of its 8 neighbours are
// dark: isolated pixels and thin spurs go, while the 2 x 2 core of a small,
// blurred module survives.
constexpr int kMinDarkNeighbours = 3;

// Sensor noise, as the grey-level spread that a tile of uniform surface
// shows between its 1/64 percentiles: 4.3 standard deviations of Gaussian
// noise, estimated from the median difference of horizontal neighbours on
// every eighth row (0.95 standard deviations; edges between modules are too
// few to move the median). A row's differences are taken into `differences`
// (width bytes) first, in a loop that runs many pixels at a time.
int NoiseSpread(const unsigned char* const* rows, int height, int width, uint8_t* differences) {
    std::array<int, 256> histogram{};
    int n = 0;
    for (int r = 0; r < height; r += 8) {
        const unsigned char* row = rows[r];
        for (int c = 1; c < width; ++c) {
            differences[c] = static_cast<uint8_t>(std::max(row[c], row[c - 1]) - std::min(row[c], row[c - 1]));
        }
        for (int c = 1; c < width; ++c) ++histogram[differences[c]];
        n += width - 1;
    }
    int median = 0;
    for (int count = 0; median < 255; ++median) {
        count += histogram[static_cast<size_t>(median)];
        if (2 * count >= n) break;
    }
    return median * 45 / 10;
}

int TileThreshold(const unsigned char* const* rows, int r0, int r1, int c0, int c1, int flatSpread) {
    // Every other pixel of every other row: the percentiles move little, at
    // a quarter of the cost. (Only texture of a one-pixel period can hide
    // from the sample, and no module is that small.)
    std::array<uint16_t, 256> histogram{};
    int n = 0;
    for (int r = r0; r < r1; r += 2) {
        const unsigned char* row = rows[r] + c0;
        if (c1 - c0 == kTileSize) {
            // A whole tile's width: a fixed count, unrolled.
            for (int i = 0; i < kTileSize; i += 2) ++histogram[row[i]];
        } else {
            for (int i = 0; i < c1 - c0; i += 2) ++histogram[row[i]];
        }
        n += (c1 - c0 + 1) / 2;
    }
    // A tile's 256 samples leave most bins empty: the walks to the
    // percentiles skip four empty bins at a time (an empty bin never ends
    // a walk).
    auto empty4 = [&](int first) {
        uint64_t bins;
        std::memcpy(&bins, &histogram[static_cast<size_t>(first)], sizeof bins);
        return bins == 0;
    };
    int lo = 0, count = 0;
    while (lo < 252 && empty4(lo)) lo += 4;
    for (; lo < 255; ++lo) {
        count += histogram[static_cast<size_t>(lo)];
        if (count * 64 > n) break;
    }
    int hi = 255;
    while (hi > 3 && empty4(hi - 3)) hi -= 4;
    count = 0;
    for (; hi > 0; --hi) {
        count += histogram[static_cast<size_t>(hi)];
        if (count * 64 > n) break;
    }
    const int mid = (lo + hi) / 2 + 1;
    if (hi - lo >= flatSpread) return mid;
    return mid > 128 ? lo - 6 : hi + 6;  // flat: all light or all dark
}

// A tile whose spread stays within 10 grey levels, or within what noise
// alone gives (with a margin of a half), holds no edge: it is wholly light or
// dark.
void ComputeThresholds(GreyImage& image, int height, int width, uint8_t* rowBuffer) {
    const int flatSpread = std::max(10, NoiseSpread(image.rows, height, width, rowBuffer) * 3 / 2);
    image.thresholds.columns = (width + kTileSize - 1) / kTileSize;
    int16_t* threshold = image.thresholds.data;
    for (int r0 = 0; r0 < height; r0 += kTileSize) {
        for (int c0 = 0; c0 < width; c0 += kTileSize) {
            *threshold++ = static_cast<int16_t>(
                TileThreshold(image.rows, r0, std::min(r0 + kTileSize, height), c0, std::min(c0 + kTileSize, width), flatSpread));
        }
    }
}

#ifdef SYMDEC64_SSE2
// Sixteen bytes as signed, for the unsigned comparisons SSE2 lacks: a < b
// exactly when (a ^ 0x80) < (b ^ 0x80) as signed bytes.
__m128i AsSigned(__m128i bytes) { return _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0x80))); }

// mask[c] = 1 where grey[c] < darkBelow, for the kTileSize columns from c.
void ClassifyTile(const unsigned char* grey, uint8_t darkBelow, uint8_t* mask) {
    const __m128i limit = AsSigned(_mm_set1_epi8(static_cast<char>(darkBelow)));
    const __m128i one = _mm_set1_epi8(1);
    for (int i = 0; i < kTileSize; i += 16) {
        const __m128i g = AsSigned(_mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + i), _mm_and_si128(_mm_cmplt_epi8(g, limit), one));
    }
}
#else
void ClassifyTile(const unsigned char* grey, uint8_t darkBelow, uint8_t* mask) {
    for (int i = 0; i < kTileSize; ++i) mask[i] = grey[i] < darkBelow;
}
#endif

// mask[c] = 1 where row r is decidedly darker than its tile's threshold.
// The comparison is made on bytes (the limit clamped to 0 .. 255), so that
// it runs many pixels at a time.
void ClassifyRow(const GreyImage& image, int r, int width, uint8_t* mask) {
    const unsigned char* grey = image.rows[r];
    const size_t tileRow = static_cast<size_t>(r / kTileSize);
    const int16_t* threshold = image.thresholds.data + tileRow * static_cast<size_t>(image.thresholds.columns);
    for (int c0 = 0; c0 < width; c0 += kTileSize) {
        const uint8_t darkBelow = static_cast<uint8_t>(std::clamp(*threshold++ - kUndecidedBand, 0, 255));
        if (c0 + kTileSize <= width) {
            ClassifyTile(grey + c0, darkBelow, mask + c0);
            continue;
        }
        for (int c = c0; c < width; ++c) mask[c] = grey[c] < darkBelow;
    }
}

void CopyBorderRow(const uint8_t* mask, int width, uint8_t* out) {
    for (int c = 0; c < width; ++c) out[c] = mask[c] ? 0 : 255;
}

// A dark interior pixel stays dark when at least kMinDarkNeighbours of its 8
// neighbours are dark; everything else is light.
void CleanRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int width, uint8_t* columnSums, uint8_t* out) {
    if (width < 3) {
        CopyBorderRow(mid, width, out);
        return;
    }
    for (int c = 0; c < width; ++c) columnSums[c] = static_cast<uint8_t>(up[c] + mid[c] + down[c]);
    for (int c = 1; c < width - 1; ++c) {
        // The box includes the pixel; its sum is at most 9, so bytes hold it.
        const uint8_t box = static_cast<uint8_t>(columnSums[c - 1] + columnSums[c] + columnSums[c + 1]);
        out[c] = (mid[c] & (box > kMinDarkNeighbours)) ? 0 : 255;
    }
    out[0] = mid[0] ? 0 : 255;
    out[width - 1] = mid[width - 1] ? 0 : 255;
}

}  // namespace

int BinariseImage(GreyImage& image, uint8_t* rowBuffer, Plane& binary) {
    const int h = image.height, w = image.width;
    binary.height = h;
    binary.width = w;
    if (h < 1 || w < 1) return -1;
    ComputeThresholds(image, h, w, rowBuffer);
    // Three classified rows in turn, and the column sums of the clean-up.
    uint8_t* masks[3] = {rowBuffer, rowBuffer + w, rowBuffer + 2 * static_cast<size_t>(w)};
    uint8_t* columnSums = rowBuffer + 3 * static_cast<size_t>(w);
    ClassifyRow(image, 0, w, masks[0]);
    CopyBorderRow(masks[0], w, binary.Row(0));
    for (int r = 1; r < h; ++r) {
        ClassifyRow(image, r, w, masks[r % 3]);
        if (r >= 2) CleanRow(masks[(r - 2) % 3], masks[(r - 1) % 3], masks[r % 3], w, columnSums, binary.Row(r - 1));
    }
    if (h > 1) CopyBorderRow(masks[(h - 1) % 3], w, binary.Row(h - 1));
    return 0;
}

}  // namespace symdec::aztec
