#include "datamatrix/placement.h"

#include <array>
#include <cstddef>

namespace symdec::dm {
namespace {

constexpr int kMaxMappingSide = 132;

// The placement walk of ISO/IEC 16022 over the mapping matrix (the symbol
// without finder and timing patterns, row 0 at the top). Each codeword is a
// group of eight modules ("utah" shape, or one of four corner shapes); the
// walk runs diagonally up-right and down-left, wrapping around the edges.
class PlacementWalk {
public:
    PlacementWalk(const SymbolAttributes& size, ModulePosition* positions)
        : size_(size), rows_(size.MappingRows()), columns_(size.MappingColumns()), positions_(positions) {
        visited_.fill(0);
    }

    int Run() {
        int row = 4;
        int column = 0;
        do {
            if (row == rows_ && column == 0) Corner1();
            if (row == rows_ - 2 && column == 0 && columns_ % 4 != 0) Corner2();
            if (row == rows_ - 2 && column == 0 && columns_ % 8 == 4) Corner3();
            if (row == rows_ + 4 && column == 2 && columns_ % 8 == 0) Corner4();
            do {  // up and to the right
                if (row < rows_ && column >= 0 && !Visited(row, column)) Utah(row, column);
                row -= 2;
                column += 2;
            } while (row >= 0 && column < columns_);
            row += 1;
            column += 3;
            do {  // down and to the left
                if (row >= 0 && column < columns_ && !Visited(row, column)) Utah(row, column);
                row += 2;
                column -= 2;
            } while (row < rows_ && column >= 0);
            row += 3;
            column += 1;
        } while (row < rows_ || column < columns_);
        // A 2 x 2 bottom-right corner left unvisited holds a fixed pattern
        // and no codeword bits.
        return codeword_;
    }

private:
    bool Visited(int row, int column) const { return visited_[static_cast<std::size_t>(row * columns_ + column)] != 0; }

    // Places bit `bit` (1 = most significant) of the current codeword,
    // wrapping positions that fall off the top or left edge.
    void Module(int row, int column, int bit) {
        if (row < 0) {
            row += rows_;
            column += 4 - ((rows_ + 4) % 8);
        }
        if (column < 0) {
            column += columns_;
            row += 4 - ((columns_ + 4) % 8);
        }
        visited_[static_cast<std::size_t>(row * columns_ + column)] = 1;
        positions_[8 * codeword_ + bit - 1] = ToSymbol(row, column);
    }

    // Mapping-matrix position -> module-matrix position (bottom-up rows).
    ModulePosition ToSymbol(int row, int column) const {
        const int symbolRow = row / size_.regionRows * (size_.regionRows + 2) + 1 + row % size_.regionRows;
        const int symbolColumn = column / size_.regionColumns * (size_.regionColumns + 2) + 1 + column % size_.regionColumns;
        return {static_cast<uint8_t>(size_.rows - 1 - symbolRow), static_cast<uint8_t>(symbolColumn)};
    }

    void Utah(int row, int column) {
        Module(row - 2, column - 2, 1);
        Module(row - 2, column - 1, 2);
        Module(row - 1, column - 2, 3);
        Module(row - 1, column - 1, 4);
        Module(row - 1, column, 5);
        Module(row, column - 2, 6);
        Module(row, column - 1, 7);
        Module(row, column, 8);
        ++codeword_;
    }

    struct Cell {
        int row;  // negative: counted from the bottom (rows + row)
        int column;  // negative: counted from the right (columns + column)
    };

    void Corner(const std::array<Cell, 8>& cells) {
        for (int bit = 0; bit < 8; ++bit) {
            const Cell& cell = cells[static_cast<std::size_t>(bit)];
            Module(cell.row < 0 ? rows_ + cell.row : cell.row, cell.column < 0 ? columns_ + cell.column : cell.column,
                   bit + 1);
        }
        ++codeword_;
    }

    void Corner1() { Corner({{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}}); }
    void Corner2() { Corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}}); }
    void Corner3() { Corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}}); }
    void Corner4() { Corner({{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}}); }

    const SymbolAttributes& size_;
    int rows_;
    int columns_;
    ModulePosition* positions_;
    int codeword_ = 0;
    std::array<uint8_t, kMaxMappingSide * kMaxMappingSide> visited_;
};

}  // namespace

int PlaceCodewords(const SymbolAttributes& size, ModulePosition* positions) {
    return PlacementWalk(size, positions).Run();
}

void ReadCodewords(const uint8_t* matrix, int stride, const ModulePosition* positions, int count,
                   uint8_t* codewords) {
    for (int i = 0; i < count; ++i) {
        unsigned value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const ModulePosition& p = positions[8 * i + bit];
            value = (value << 1) | (matrix[p.row * stride + p.column] != 0 ? 1u : 0u);
        }
        codewords[i] = static_cast<uint8_t>(value);
    }
}

}  // namespace symdec::dm
