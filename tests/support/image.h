// An owning 8-bit greyscale image in the library's image model: `height`
// row pointers, each to `width` bytes (0 darkest, 255 lightest).
#pragma once

#include <string>
#include <vector>

namespace symtest {

class Image {
public:
    Image() = default;
    Image(int width, int height, unsigned char fill = 255);
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }

    unsigned char* Row(int y) { return rows_[static_cast<size_t>(y)]; }
    const unsigned char* Row(int y) const { return rows_[static_cast<size_t>(y)]; }
    unsigned char& At(int x, int y) { return Row(y)[x]; }
    unsigned char At(int x, int y) const { return Row(y)[x]; }
    // Row pointers for the C interface (valid until the image is resized or destroyed).
    unsigned char** Rows() { return rows_.data(); }

    // The pixels, row after row without padding.
    const std::vector<unsigned char>& Pixels() const { return pixels_; }

    // Binary PGM ("P5") for looking at a test image; false when writing fails.
    bool SavePgm(const std::string& path) const;

private:
    void PointRows();

    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
    std::vector<unsigned char*> rows_;
};

}  // namespace symtest
