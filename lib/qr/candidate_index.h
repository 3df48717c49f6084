// A grid over the image that files finder candidates by the cell holding
// their centre, so that a new hit looks only at the candidates near it
// instead of the whole list, which grows long in noisy images.
#pragma once

#include <algorithm>
#include <vector>

namespace symdec::qr {

class CandidateIndex {
public:
    // Empties the index for an image of the given size and candidate lists of
    // up to `capacity` entries.
    void Reset(int rows, int columns, int capacity);

    // Candidate `index` (the next one of the list) has its centre at (row, column).
    void Insert(int index, int row, int column);

    // Candidate `index` moved its centre to (row, column).
    void Move(int index, int row, int column);

    // Files the whole list afresh, after entries were dropped or replaced;
    // `centre` gives the {row, column} of an entry.
    template <class List, class Centre>
    void Rebuild(const List& list, Centre centre) {
        std::fill(head_.begin(), head_.end(), -1);
        count_ = 0;
        for (const auto& entry : list) {
            const auto [row, column] = centre(entry);
            Insert(count_, row, column);
        }
    }

    // The highest index i with match(i) among the candidates whose centre lies
    // within `reach` of (row, column) on both axes, or -1. Candidates farther
    // away must not match: the answer is then the one a search of the whole
    // list from its end would give.
    template <class Match>
    int Latest(int row, int column, int reach, Match match) const {
        const int firstRow = CellRow(row - reach), lastRow = CellRow(row + reach);
        const int firstColumn = CellColumn(column - reach), lastColumn = CellColumn(column + reach);
        if ((lastRow - firstRow + 1) * (lastColumn - firstColumn + 1) >= count_) {
            // A wide reach over a short list: the list itself is quicker.
            for (int i = count_ - 1; i >= 0; --i) {
                if (match(i)) return i;
            }
            return -1;
        }
        int latest = -1;
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                for (int i = head_[static_cast<size_t>(r * cellColumns_ + c)]; i >= 0; i = next_[static_cast<size_t>(i)]) {
                    if (i > latest && match(i)) latest = i;
                }
            }
        }
        return latest;
    }

private:
    static constexpr int kCellShift = 5;  // cells of 32 x 32 pixels

    int CellRow(int row) const { return std::clamp(row >> kCellShift, 0, cellRows_ - 1); }
    int CellColumn(int column) const { return std::clamp(column >> kCellShift, 0, cellColumns_ - 1); }
    int CellOf(int row, int column) const { return CellRow(row) * cellColumns_ + CellColumn(column); }
    void Link(int index, int cell);
    void Unlink(int index);

    int cellRows_ = 1;
    int cellColumns_ = 1;
    int count_ = 0;
    std::vector<int> head_;      // first candidate of each cell, -1 when empty
    std::vector<int> next_;      // per candidate: the next one in its cell, or -1
    std::vector<int> previous_;  // per candidate: the previous one, or -1
    std::vector<int> cell_;      // per candidate: its cell
};

}  // namespace symdec::qr
