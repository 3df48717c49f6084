#include "aztec/binarisation.h"

#include <algorithm>
#include <array>

namespace symdec::aztec {
namespace {

constexpr int kUndecidedBand = 5;
// A dark pixel stays dark when at least this many of its 8 neighbours are
// dark: isolated pixels and thin spurs go, while the 2 x 2 core of a small,
// blurred module survives.
constexpr int kMinDarkNeighbours = 3;

int TileThreshold(const unsigned char* const* rows, int r0, int r1, int c0, int c1) {
    std::array<int, 256> histogram{};
    for (int r = r0; r < r1; ++r) {
        const unsigned char* row = rows[r];
        for (int c = c0; c < c1; ++c) ++histogram[row[c]];
    }
    const int n = (r1 - r0) * (c1 - c0);
    int lo = 0, count = 0;
    for (; lo < 255; ++lo) {
        count += histogram[static_cast<size_t>(lo)];
        if (count * 64 > n) break;
    }
    int hi = 255;
    count = 0;
    for (; hi > 0; --hi) {
        count += histogram[static_cast<size_t>(hi)];
        if (count * 64 > n) break;
    }
    const int mid = (lo + hi) / 2 + 1;
    if (hi - lo >= 10) return mid;
    return mid > 128 ? lo - 6 : hi + 6;  // flat: all light or all dark
}

// darkMask = 1 for pixels decidedly darker than their tile's threshold.
void ClassifyTiles(GreyImage& image, Plane& darkMask) {
    const unsigned char* const* rows = image.rows;
    image.thresholds.columns = (darkMask.width + kTileSize - 1) / kTileSize;
    int16_t* threshold = image.thresholds.data;
    for (int r0 = 0; r0 < darkMask.height; r0 += kTileSize) {
        const int r1 = std::min(r0 + kTileSize, darkMask.height);
        for (int c0 = 0; c0 < darkMask.width; c0 += kTileSize) {
            const int c1 = std::min(c0 + kTileSize, darkMask.width);
            *threshold = static_cast<int16_t>(TileThreshold(rows, r0, r1, c0, c1));
            const int darkBelow = *threshold++ - kUndecidedBand;
            for (int r = r0; r < r1; ++r) {
                const unsigned char* in = rows[r];
                uint8_t* out = darkMask.Row(r);
                for (int c = c0; c < c1; ++c) out[c] = in[c] < darkBelow;
            }
        }
    }
}

// A dark interior pixel stays dark when at least kMinDarkNeighbours of its 8
// neighbours are dark; everything else is light.
void RemoveIsolatedDark(const Plane& darkMask, Plane& binary) {
    const int h = binary.height, w = binary.width;
    for (int r = 0; r < h; ++r) {
        const uint8_t* mid = darkMask.Row(r);
        uint8_t* out = binary.Row(r);
        if (r == 0 || r == h - 1 || w < 3) {
            for (int c = 0; c < w; ++c) out[c] = mid[c] ? 0 : 255;
            continue;
        }
        const uint8_t* up = darkMask.Row(r - 1);
        const uint8_t* down = darkMask.Row(r + 1);
        out[0] = mid[0] ? 0 : 255;
        out[w - 1] = mid[w - 1] ? 0 : 255;
        int left = up[0] + mid[0] + down[0];
        int centre = up[1] + mid[1] + down[1];
        for (int c = 1; c < w - 1; ++c) {
            const int right = up[c + 1] + mid[c + 1] + down[c + 1];
            out[c] = (mid[c] && left + centre + right > kMinDarkNeighbours) ? 0 : 255;
            left = centre;
            centre = right;
        }
    }
}

}  // namespace

int BinariseImage(GreyImage& image, Plane& darkMask, Plane& binary) {
    if (binary.height < 1 || binary.width < 1) return -1;
    darkMask.height = binary.height;
    darkMask.width = binary.width;
    ClassifyTiles(image, darkMask);
    RemoveIsolatedDark(darkMask, binary);
    return 0;
}

}  // namespace symdec::aztec
