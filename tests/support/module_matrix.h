// A symbol as a grid of modules: `Rows()` x `Columns()` dark/light cells,
// row 0 at the top, column 0 at the left. Each row has a height in modules
// (1 for matrix symbols; larger for stacked rows, 1-D bars and the bars of
// four-state codes), so a 1-D symbol is one row as tall as its bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace symtest {

class ModuleMatrix {
public:
    ModuleMatrix() = default;
    // All light, every row 1 module high.
    ModuleMatrix(int rows, int columns);

    // One string per row; '1', '#', 'X' and 'x' are dark, anything else light.
    // Rows shorter than the longest are padded light.
    static ModuleMatrix FromStrings(const std::vector<std::string>& rows);
    // One string per row, '#' dark and '.' light.
    std::vector<std::string> ToStrings() const;

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    bool Dark(int row, int column) const { return cells_[Index(row, column)] != 0; }
    void SetDark(int row, int column, bool dark) { cells_[Index(row, column)] = dark ? 1 : 0; }
    void Toggle(int row, int column) { cells_[Index(row, column)] ^= 1; }

    double RowHeight(int row) const { return rowHeights_[static_cast<size_t>(row)]; }
    void SetRowHeight(int row, double height) { rowHeights_[static_cast<size_t>(row)] = height; }
    // Sum of the row heights.
    double Height() const;

    // Reflection across the main diagonal (row r, column c -> row c, column r):
    // a square symbol seen from behind. Row heights become 1.
    ModuleMatrix Transposed() const;
    // Left-right reflection.
    ModuleMatrix MirroredColumns() const;
    // Top-bottom reflection (row heights follow their rows).
    ModuleMatrix MirroredRows() const;
    // A quarter turn clockwise (row heights become 1).
    ModuleMatrix RotatedClockwise() const;
    // Light modules become dark and dark ones light.
    ModuleMatrix Inverted() const;

    bool operator==(const ModuleMatrix& other) const = default;

private:
    size_t Index(int row, int column) const { return static_cast<size_t>(row) * columns_ + column; }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<uint8_t> cells_;
    std::vector<double> rowHeights_;
};

}  // namespace symtest
