// From the module matrix to corrected data words: the data-module map, mask
// removal, the two-column zigzag placement of codewords, block
// de-interleaving and Reed-Solomon correction per block.
#pragma once

#include "qr/workspace.h"

namespace symdec::qr {

// Marks the modules that carry codeword bits: everything except the
// fixed-pattern list and the format areas.
void BuildDataMap(QrWorkspace& workspace);

// workspace.unmasked = modules XOR mask condition, on data modules.
void Unmask(QrWorkspace& workspace);

// Mask condition of a QR Code mask 0..7, or of a Micro QR mask 0..3.
bool QrMaskCondition(int mask, int row, int column);
bool MicroMaskCondition(int mask, int row, int column);

// Visits the data modules in placement order: two-column strips from the
// right edge, right column first, upwards and downwards in turn; QR Code
// skips the vertical timing column 6. `visit(row, column)` returns false to
// stop.
template <class Visit>
void ForEachDataModule(const ModuleGrid& dataMap, int size, bool micro, Visit&& visit) {
    bool upward = true;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (!micro && right == 6) right = 5;
        for (int step = 0; step < size; ++step) {
            const int row = upward ? size - 1 - step : step;
            for (int column = right; column >= right - 1; --column) {
                if (dataMap.at(row, column) && !visit(row, column)) return;
            }
        }
        upward = !upward;
    }
}

// Width in bits of codeword `index` of the symbol: 4 for the last data word of
// M1 and M3, else 8.
int CodewordBits(const QrWorkspace& workspace, int index);

// Reads the codewords from the unmasked matrix, corrects every block and
// leaves the data words in block order in workspace.dataWords. Returns 0, or
// 4 when a block cannot be corrected (correctedCount -13).
int ExtractAndCorrect(QrWorkspace& workspace);

}  // namespace symdec::qr
