/*
 * Implements the grid of dark and light modules used to describe test symbols. Cells hold 0 or 1
 * in row-major order, and a separate list of row heights lets bars and stacked rows be taller than
 * one module. Transforms return new matrices: those built from a fresh matrix reset every height
 * to 1, while the mirrors start from a copy and carry the heights along.
 */
#include "support/module_matrix.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace symtest {

ModuleMatrix::ModuleMatrix(int rows, int columns) : rows_(rows), columns_(columns) {
    if (rows < 0 || columns < 0) throw std::invalid_argument("negative matrix size");
    // Zero cells start light.
    cells_.assign(static_cast<size_t>(rows) * columns, 0);
    rowHeights_.assign(static_cast<size_t>(rows), 1.0);
}

ModuleMatrix ModuleMatrix::FromStrings(const std::vector<std::string>& rows) {
    size_t columns = 0;
    // The widest row fixes the column count, and shorter rows keep their remaining cells light.
    for (const auto& row : rows) columns = std::max(columns, row.size());
    ModuleMatrix m(static_cast<int>(rows.size()), static_cast<int>(columns));
    for (int r = 0; r < m.rows_; ++r) {
        const std::string& row = rows[static_cast<size_t>(r)];
        for (size_t c = 0; c < row.size(); ++c) {
            const char ch = row[c];
            m.SetDark(r, static_cast<int>(c), ch == '1' || ch == '#' || ch == 'X' || ch == 'x');
        }
    }
    return m;
}

std::vector<std::string> ModuleMatrix::ToStrings() const {
    std::vector<std::string> out(static_cast<size_t>(rows_), std::string(static_cast<size_t>(columns_), '.'));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (Dark(r, c)) out[static_cast<size_t>(r)][static_cast<size_t>(c)] = '#';
    return out;
}

double ModuleMatrix::Height() const { return std::accumulate(rowHeights_.begin(), rowHeights_.end(), 0.0); }

ModuleMatrix ModuleMatrix::Transposed() const {
    // A fresh matrix, so every row height is 1 whatever the source had.
    ModuleMatrix m(columns_, rows_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) m.SetDark(c, r, Dark(r, c));
    return m;
}

ModuleMatrix ModuleMatrix::MirroredColumns() const {
    // Starting from a copy keeps the row heights, and every cell is then overwritten.
    ModuleMatrix m = *this;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) m.SetDark(r, columns_ - 1 - c, Dark(r, c));
    return m;
}

ModuleMatrix ModuleMatrix::MirroredRows() const {
    ModuleMatrix m = *this;
    for (int r = 0; r < rows_; ++r) {
        m.SetRowHeight(rows_ - 1 - r, RowHeight(r));
        for (int c = 0; c < columns_; ++c) m.SetDark(rows_ - 1 - r, c, Dark(r, c));
    }
    return m;
}

ModuleMatrix ModuleMatrix::RotatedClockwise() const {
    ModuleMatrix m(columns_, rows_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) m.SetDark(c, rows_ - 1 - r, Dark(r, c));
    return m;
}

ModuleMatrix ModuleMatrix::Inverted() const {
    ModuleMatrix m = *this;
    // XOR with 1 flips each 0/1 cell; row heights are unchanged.
    for (auto& cell : m.cells_) cell ^= 1;
    return m;
}

}  // namespace symtest
