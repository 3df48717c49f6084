// A byte plane of the working image, rows stored contiguously.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "aztec/geometry.h"

namespace symdec::aztec {

struct Plane {
    uint8_t* data = nullptr;  // room for the largest image of the decoder
    int height = 0;
    int width = 0;

    uint8_t* Row(int row) { return data + static_cast<size_t>(row) * static_cast<size_t>(width); }
    const uint8_t* Row(int row) const { return data + static_cast<size_t>(row) * static_cast<size_t>(width); }
    uint8_t At(int row, int column) const { return Row(row)[column]; }
};

// The thresholded image: 0 dark, 255 light.
inline bool IsDark(uint8_t value) { return value < 128; }

// The thresholded pixel nearest to p is dark. Positions within the two-pixel
// border, outside the image or not finite read as light.
inline bool DarkAt(const Plane& binary, PointF p) {
    if (!(p.x >= 1.5f && p.y >= 1.5f && p.x < static_cast<float>(binary.width) - 1.5f &&
          p.y < static_cast<float>(binary.height) - 1.5f))
        return false;
    return IsDark(binary.At(static_cast<int>(std::lround(p.y)), static_cast<int>(std::lround(p.x))));
}

}  // namespace symdec::aztec
