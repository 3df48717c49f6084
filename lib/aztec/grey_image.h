// The caller's grey image as the decoder reads it: the working part of its
// rows and the local thresholds of the binarisation.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "aztec/geometry.h"

namespace symdec::aztec {

inline constexpr int kTileSize = 32;

// One threshold per 32 x 32 tile, row by row.
struct TileThresholds {
    int16_t* data = nullptr;  // room for the tiles of the largest image
    int columns = 0;          // tiles per row

    static size_t Count(int height, int width) { return Tiles(height) * Tiles(width); }
    static size_t Tiles(int pixels) { return static_cast<size_t>((pixels + kTileSize - 1) / kTileSize); }
    int At(int row, int column) const {
        const size_t tileRow = static_cast<size_t>(row / kTileSize), tileColumn = static_cast<size_t>(column / kTileSize);
        return data[tileRow * static_cast<size_t>(columns) + tileColumn];
    }
};

struct GreyImage {
    const unsigned char* const* rows = nullptr;  // during a decode only
    int height = 0;
    int width = 0;
    TileThresholds thresholds;
};

// Whether p lies far enough inside the image for LevelAt: outside the
// two-pixel border (false for positions that are not finite).
inline bool InsideBorder(const GreyImage& grey, PointF p) {
    return p.x >= 1.5f && p.y >= 1.5f && p.x < static_cast<float>(grey.width) - 1.5f &&
           p.y < static_cast<float>(grey.height) - 1.5f;
}

// The grey level at p (InsideBorder), interpolated between the four nearest
// pixels.
inline float LevelAt(const GreyImage& grey, PointF p) {
    const int c = static_cast<int>(p.x), r = static_cast<int>(p.y);
    const float fx = p.x - static_cast<float>(c), fy = p.y - static_cast<float>(r);
    const unsigned char* top = grey.rows[r];
    const unsigned char* bottom = grey.rows[r + 1];
    return (static_cast<float>(top[c]) * (1 - fx) + static_cast<float>(top[c + 1]) * fx) * (1 - fy) +
           (static_cast<float>(bottom[c]) * (1 - fx) + static_cast<float>(bottom[c + 1]) * fx) * fy;
}

// The threshold of the tile of the pixel nearest to p.
inline float ThresholdAt(const GreyImage& grey, PointF p) {
    return static_cast<float>(grey.thresholds.At(RoundToInt(p.y), RoundToInt(p.x)));
}

// The grey level at p is below its threshold. Positions within the
// two-pixel border, outside the image or not finite read as light.
inline bool DarkAt(const GreyImage& grey, PointF p) { return InsideBorder(grey, p) && LevelAt(grey, p) < ThresholdAt(grey, p); }

}  // namespace symdec::aztec
