// A colour picture as the sample generator builds it: row 0 at the top,
// three bytes (red, green, blue) per pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace symdemo {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* Pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // The grey level the BMP readers make of a pixel: the truncated mean.
    int Grey(int x, int y) const {
        const uint8_t* p = Pixel(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
};

}  // namespace symdemo
