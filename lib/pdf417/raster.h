// The image as the decoder reads it: a padded copy of the caller's image
// with a white border, or (when the copy could not be allocated) the
// caller's rows themselves. Every pixel read goes through Raster::At, which
// returns white outside the readable area, so no read leaves the buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pdf417/geometry.h"

namespace symdec::pdf417 {

inline constexpr int kBorder = 50;
inline constexpr int kWhite = 255;

class Raster {
public:
    // The image of `rows` x `columns` pixels; `rowPointers[r]` is row r.
    // `border` pixels around it are readable too (the padded copy's white
    // border), or none.
    void Bind(unsigned char* const* rowPointers, int rows, int columns, int border);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int border() const { return border_; }

    // Pixel (row, column) of the image, white outside the readable area.
    int At(int row, int column) const {
        if (row < -border_ || row >= rows_ + border_ || column < -border_ || column >= columns_ + border_) {
            return kWhite;
        }
        return rowPointers_[row + border_][column + border_];
    }
    int At(Point p) const { return At(Floor(p.row), Floor(p.col)); }
    bool Readable(int row, int column) const {
        return row >= -border_ && row < rows_ + border_ && column >= -border_ && column < columns_ + border_;
    }
    bool InImage(Point p) const { return p.row >= 0 && p.row < rows_ && p.col >= 0 && p.col < columns_; }
    // Row r of the image, valid for -border <= r < rows + border; columns
    // -border .. columns + border - 1 are readable through it.
    const unsigned char* Row(int row) const { return rowPointers_[row + border_] + border_; }

    // `count` pixels of a row (or of a column) from column (or row) `from`
    // on, white outside the readable area.
    void ReadRow(int row, int from, int count, int* out) const;
    void ReadColumn(int column, int from, int count, int* out) const;

    static int Floor(float v) { return static_cast<int>(std::floor(v)); }

private:
    unsigned char* const* rowPointers_ = nullptr;  // first readable row
    int rows_ = 0;
    int columns_ = 0;
    int border_ = 0;
};

// The padded copy: room for (capacity + 2 border) squared bytes and a row table.
class PaddedImage {
public:
    // Allocates for images up to capacity x capacity; false when memory ran out.
    bool Allocate(int capacity);
    bool allocated() const { return pixels_ != nullptr; }

    // Copies rows x columns pixels of the caller's image into the middle of
    // a white field and binds the raster to it; without the copy, binds the
    // caller's rows directly.
    void Load(unsigned char* const* rowPointers, int rows, int columns, Raster& raster);

private:
    std::unique_ptr<unsigned char[]> pixels_;
    std::unique_ptr<unsigned char*[]> rowTable_;
};

// The image filter: for every row but the last and every column from 1 on,
// pixel (r, c - 1) becomes the largest (lighten) or smallest (darken) of
// (r, c - 1), (r, c), (r + 1, c - 1), (r + 1, c), in place, row by row.
void ApplyImageFilter(unsigned char* const* rowPointers, int rows, int columns, bool lighten);

}  // namespace symdec::pdf417
