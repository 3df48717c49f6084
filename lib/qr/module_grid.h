// Square grids of modules with the fixed stride of the largest symbol, so
// that module (row, column) is one multiplication away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qr/version_tables.h"

namespace symdec::qr {

inline constexpr int kGridStride = kMaxSize;

template <class Cell>
struct Grid {
    std::array<Cell, kGridStride * kGridStride> cells{};

    Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row * kGridStride + column)]; }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * kGridStride + column)];
    }
};

// Module values: 1 dark, 0 light (or 1 = member, 0 = not, for maps).
using ModuleGrid = Grid<uint8_t>;

struct ModulePosition {
    uint8_t row = 0;
    uint8_t column = 0;
};

// Swaps rows and columns of the size x size area in place.
template <class Cell>
void Transpose(Grid<Cell>& grid, int size) {
    for (int row = 1; row < size; ++row) {
        for (int column = 0; column < row; ++column) {
            Cell swapped = grid.at(row, column);
            grid.at(row, column) = grid.at(column, row);
            grid.at(column, row) = swapped;
        }
    }
}

}  // namespace symdec::qr
