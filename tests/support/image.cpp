/*
 * Owns a greyscale pixel buffer and a vector of raw row pointers into it. Every operation that
 * replaces the buffer by copying or allocation calls PointRows afterwards, because stale pointers
 * would address memory the image no longer owns. Moves instead take both vectors over as they are.
 */
#include "support/image.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace symtest {

Image::Image(int width, int height, unsigned char fill) : width_(width), height_(height) {
    // Negative sizes are rejected before the product is formed; a zero size gives an empty image
    // with no rows.
    if (width < 0 || height < 0) throw std::invalid_argument("negative image size");
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    PointRows();
}

// Rows are rebuilt rather than copied, because copied pointers would address the other image's
// pixels.
Image::Image(const Image& other) : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {
    PointRows();
}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = other.pixels_;
        PointRows();
    }
    return *this;
}

// A moved vector keeps its buffer, so the row pointers stay valid.
Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)),
      rows_(std::move(other.rows_)) {
    // Clearing leaves the source as an empty image whose buffers match the sizes already set to
    // zero.
    other.pixels_.clear();
    other.rows_.clear();
}

Image& Image::operator=(Image&& other) noexcept {
    if (this != &other) {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::move(other.pixels_);
        rows_ = std::move(other.rows_);
        other.pixels_.clear();
        other.rows_.clear();
    }
    return *this;
}

void Image::PointRows() {
    rows_.resize(static_cast<size_t>(height_));
    // Row y starts y * width bytes into the buffer.
    for (int y = 0; y < height_; ++y) rows_[static_cast<size_t>(y)] = pixels_.data() + static_cast<size_t>(y) * width_;
}

bool Image::SavePgm(const std::string& path) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The header gives width, height and a maximum value of 255; the pixels follow as raw bytes,
    // one per pixel.
    bool ok = std::fprintf(file, "P5\n%d %d\n255\n", width_, height_) > 0;
    ok = ok && std::fwrite(pixels_.data(), 1, pixels_.size(), file) == pixels_.size();
    // The file is closed even after a failed write, and a failing close also counts as failure.
    return std::fclose(file) == 0 && ok;
}

}  // namespace symtest
