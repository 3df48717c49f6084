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

bool PaddedImage::Allocate(int capacity) {
    stride_ = capacity + 2 * kBorder;
    const size_t side = static_cast<size_t>(stride_);
    pixels_.reset(new (std::nothrow) unsigned char[side * side]);
    rowTable_.reset(new (std::nothrow) unsigned char*[side]);
    if (!pixels_ || !rowTable_) {
        pixels_.reset();
        rowTable_.reset();
        return false;
    }
    for (size_t r = 0; r < side; ++r) rowTable_[r] = pixels_.get() + r * side;
    return true;
}

void PaddedImage::Load(unsigned char* const* rowPointers, int rows, int columns, Raster& raster) {
    if (!allocated()) {
        raster.Bind(rowPointers, rows, columns, 0);
        return;
    }
    const size_t width = static_cast<size_t>(columns + 2 * kBorder);
    // White border rows above and below, white margins beside each row.
    for (int r = 0; r < kBorder; ++r) {
        std::memset(rowTable_[r], kWhite, width);
        std::memset(rowTable_[rows + kBorder + r], kWhite, width);
    }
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
            const unsigned char a = std::max(row[c - 1], row[c]), b = std::max(below[c - 1], below[c]);
            const unsigned char x = std::min(row[c - 1], row[c]), y = std::min(below[c - 1], below[c]);
            row[c - 1] = lighten ? std::max(a, b) : std::min(x, y);
        }
    }
}

}  // namespace symdec::pdf417
