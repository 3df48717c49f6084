// Local thresholding of the caller's image in 32 x 32 tiles.
#pragma once

#include <cstdint>

#include "aztec/image_plane.h"

namespace symdec::aztec {

inline constexpr int kTileSize = 32;

// One threshold per tile, row by row.
struct TileThresholds {
    int16_t* data = nullptr;  // room for the tiles of the largest image
    int columns = 0;          // tiles per row

    static size_t Count(int height, int width) {
        return static_cast<size_t>((height + kTileSize - 1) / kTileSize) * static_cast<size_t>((width + kTileSize - 1) / kTileSize);
    }
    int At(int row, int column) const {
        return data[static_cast<size_t>(row / kTileSize) * static_cast<size_t>(columns) + static_cast<size_t>(column / kTileSize)];
    }
};

// The caller's grey image (working part) with its thresholds.
struct GreyImage {
    const unsigned char* const* rows = nullptr;
    TileThresholds thresholds;
};

// Thresholds the top-left binary.height x binary.width part of image.rows
// into `binary` (0 dark, 255 light) and fills image.thresholds. Each tile's
// threshold lies midway between its darkest and lightest percentiles (1/64
// of the tile's pixels each); a flat tile becomes wholly light or dark.
// Pixels within 5 grey levels of the threshold end light, and so do dark
// pixels that fewer than 3 of their 8 neighbours share (noise; the one-pixel
// border is left as it is). `rowBuffer` holds 4 x binary.width bytes.
// Returns 0, or -1 for an empty image.
int BinariseImage(GreyImage& image, uint8_t* rowBuffer, Plane& binary);

}  // namespace symdec::aztec
