/*
 * Sets up the image the decoder reads and reads pixels from it. PaddedImage::Allocate reserves one
 * square buffer. Load copies each image into the middle of a white field, or binds the caller's
 * rows unpadded when allocation failed. Row and column reads return white outside the readable
 * area, and ApplyImageFilter changes the caller's rows in place.
 */
#include "pdf417/raster.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace symdec::pdf417 {

void Raster::Bind(unsigned char* const* rowPointers, int rows, int columns, int border) {
    rowPointers_ = rowPointers;
    rows_ = rows;
    columns_ = columns;
    border_ = border;
}

void Raster::ReadRow(int row, int from, int count, int* out) const {
    if (row < -border_ || row >= rows_ + border_) {
        std::fill_n(out, count, kWhite);
        return;
    }
    // Clamps the copied span to the readable columns. With border 0, 10 columns, from -3 and count
    // 5, first is 0 and end is 2, so out[0..2] are white and out[3..4] are columns 0 and 1. A span
    // lying wholly right of the image gets end below first and comes back all white.
    const int first = std::max(from, -border_), end = std::min(from + count, columns_ + border_);
    const unsigned char* pixels = Row(row);
    int i = 0;
    for (; i < count && from + i < first; ++i) out[i] = kWhite;
    for (int c = first; c < end; ++c, ++i) out[i] = pixels[c];
    for (; i < count; ++i) out[i] = kWhite;
}

void Raster::ReadColumn(int column, int from, int count, int* out) const {
    if (column < -border_ || column >= columns_ + border_) {
        std::fill_n(out, count, kWhite);
        return;
    }
    const int first = std::max(from, -border_), end = std::min(from + count, rows_ + border_);
    int i = 0;
    for (; i < count && from + i < first; ++i) out[i] = kWhite;
    for (int r = first; r < end; ++r, ++i) out[i] = rowPointers_[r + border_][column + border_];
    for (; i < count; ++i) out[i] = kWhite;
}

bool PaddedImage::Allocate(int capacity) {
    const size_t side = static_cast<size_t>(capacity) + 2 * kBorder;
    pixels_.reset(new (std::nothrow) unsigned char[side * side]);
    rowTable_.reset(new (std::nothrow) unsigned char*[side]);
    // Frees both buffers when either allocation fails, so allocated() reports false and Load binds
    // the caller's rows instead.
    if (!pixels_ || !rowTable_) {
        pixels_.reset();
        rowTable_.reset();
        return false;
    }
    return true;
}

void PaddedImage::Load(unsigned char* const* rowPointers, int rows, int columns, Raster& raster) {
    if (!allocated()) {
        raster.Bind(rowPointers, rows, columns, 0);
        return;
    }
    // Rows of the copy follow each other without gaps, for locality.
    const size_t width = static_cast<size_t>(columns) + 2 * kBorder;
    const int height = rows + 2 * kBorder;
    // Rows are packed at the image's own padded width, not the capacity's, so this relies on rows
    // and columns not exceeding the capacity given to Allocate.
    for (int r = 0; r < height; ++r) rowTable_[r] = pixels_.get() + static_cast<size_t>(r) * width;
    // Each border band is contiguous, so one memset whitens all kBorder rows above the image and
    // the next one whitens all rows below it.
    std::memset(rowTable_[0], kWhite, width * kBorder);
    std::memset(rowTable_[rows + kBorder], kWhite, width * kBorder);
    for (int r = 0; r < rows; ++r) {
        unsigned char* target = rowTable_[r + kBorder];
        std::memset(target, kWhite, kBorder);
        std::memcpy(target + kBorder, rowPointers[r], static_cast<size_t>(columns));
        std::memset(target + kBorder + columns, kWhite, kBorder);
    }
    raster.Bind(rowTable_.get(), rows, columns, kBorder);
}

void ApplyImageFilter(unsigned char* const* rowPointers, int rows, int columns, bool lighten) {
    for (int r = 0; r + 1 < rows; ++r) {
        unsigned char* row = rowPointers[r];
        const unsigned char* below = rowPointers[r + 1];
        for (int c = 1; c < columns; ++c) {
            // Working top-down and left to right means row[c], the row below and row[c - 1] are
            // all still unfiltered when read, so every output comes from original pixels. The last
            // row and the last column keep their values.
            const unsigned char a = std::max(row[c - 1], row[c]), b = std::max(below[c - 1], below[c]);
            const unsigned char x = std::min(row[c - 1], row[c]), y = std::min(below[c - 1], below[c]);
            row[c - 1] = lighten ? std::max(a, b) : std::min(x, y);
        }
    }
}

}  // namespace symdec::pdf417
