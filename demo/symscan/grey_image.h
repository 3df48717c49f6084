// An owning 8-bit grey image in the decoders' form: `height` row pointers,
// each to `width` bytes (0 black, 255 white), rows stored one after another.
#pragma once

#include <vector>

namespace symscan {

class GreyImage {
public:
    GreyImage() = default;
    GreyImage(int width, int height);
    GreyImage(GreyImage&&) = default;
    GreyImage& operator=(GreyImage&&) = default;
    GreyImage(const GreyImage&) = delete;
    GreyImage& operator=(const GreyImage&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    unsigned char** Rows() { return rows_.data(); }
    // All pixels, row after row.
    std::vector<unsigned char>& Pixels() { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
    std::vector<unsigned char*> rows_;  // point into pixels_, whose buffer moves with it
};

}  // namespace symscan
