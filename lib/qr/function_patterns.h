// The fixed patterns of a symbol: finder patterns with separators, timing
// patterns, alignment patterns and version information (QR Code), or the
// single finder pattern with its separator and the two timing lines along
// row 0 and column 0 (Micro QR).
#pragma once

#include <algorithm>

#include "qr/workspace.h"

namespace symdec::qr {

// Fills workspace.reference with the expected values of the fixed patterns of
// workspace.version / micro / size, and workspace.fixedModules with their
// positions, each module once.
void BuildFixedPatterns(QrWorkspace& workspace);

// Listed modules whose sampled value differs from the reference.
int CountFixedPatternErrors(const QrWorkspace& workspace);

// Distance of a module from the border of a square pattern whose last
// row and column index is `last`.
constexpr int RingOf(int row, int column, int last) {
    return std::min({row, column, last - row, last - column});
}

// Expected value (1 dark) of a module of the 7 x 7 finder pattern and of the
// 5 x 5 alignment pattern, coordinates from their top-left module: both are
// dark rings around a light ring around a dark centre.
constexpr uint8_t FinderModule(int row, int column) { return RingOf(row, column, 6) == 1 ? 0 : 1; }
constexpr uint8_t AlignmentModule(int row, int column) { return RingOf(row, column, 4) == 1 ? 0 : 1; }

}  // namespace symdec::qr
