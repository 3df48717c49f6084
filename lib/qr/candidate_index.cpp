/*
 * Keeps, for each 32 x 32 cell of the image, a doubly linked list of the candidate indices whose
 * centre lies in it, held in flat per-candidate arrays. Reset must come first to size the cells
 * and tables; Insert and Move then keep each list in step with the candidate centres. Link pushes
 * an index onto the front of a list, and Unlink splices it out without touching its own fields,
 * which the next Link overwrites.
 */
#include "qr/candidate_index.h"

namespace symdec::qr {

void CandidateIndex::Reset(int rows, int columns, int capacity) {
    const int cellSide = 1 << kCellShift;
    // Cell counts round up and are at least 1, e.g. 100 rows give (100 + 31) >> 5 = 4 cell rows.
    cellRows_ = std::max(1, (rows + cellSide - 1) >> kCellShift);
    cellColumns_ = std::max(1, (columns + cellSide - 1) >> kCellShift);
    head_.assign(static_cast<size_t>(cellRows_) * static_cast<size_t>(cellColumns_), -1);
    const size_t entries = static_cast<size_t>(std::max(capacity, 0));
    next_.resize(entries);
    previous_.resize(entries);
    cell_.resize(entries);
    count_ = 0;
}

void CandidateIndex::Insert(int index, int row, int column) {
    Link(index, CellOf(row, column));
    // The count follows the highest inserted index, so indices must be inserted in ascending order
    // from 0.
    count_ = index + 1;
}

void CandidateIndex::Move(int index, int row, int column) {
    const int cell = CellOf(row, column);
    // A move within the same cell leaves the list order untouched.
    if (cell == cell_[static_cast<size_t>(index)]) return;
    Unlink(index);
    Link(index, cell);
}

void CandidateIndex::Link(int index, int cell) {
    const auto i = static_cast<size_t>(index);
    int& head = head_[static_cast<size_t>(cell)];
    cell_[i] = cell;
    previous_[i] = -1;
    next_[i] = head;
    if (head >= 0) previous_[static_cast<size_t>(head)] = index;
    head = index;
}

void CandidateIndex::Unlink(int index) {
    const auto i = static_cast<size_t>(index);
    const int previous = previous_[i];
    const int next = next_[i];
    if (previous >= 0) {
        next_[static_cast<size_t>(previous)] = next;
    } else {
        head_[static_cast<size_t>(cell_[i])] = next;
    }
    if (next >= 0) previous_[static_cast<size_t>(next)] = previous;
}

}  // namespace symdec::qr
