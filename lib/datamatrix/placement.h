// ECC 200 codeword placement: where every bit of every codeword lies in the
// module matrix.
#pragma once

#include <cstdint>

#include "datamatrix/symbol_table.h"

namespace symdec::dm {

// A module of the module matrix: row 0 is the bottom row (along the solid L
// side), rows count upward; column 0 is the solid left column.
struct ModulePosition {
    uint8_t row;
    uint8_t column;
};

// Fills positions[8 * i + b] with the module of bit b (0 = most significant)
// of codeword i, for all size.TotalCodewords() codewords of the symbol, and
// returns that count. The finder and timing modules of every data region are
// skipped, so positions refer to the full module matrix.
int PlaceCodewords(const SymbolAttributes& size, ModulePosition* positions);

// Reads `count` codewords from a module matrix (one byte per module, non-zero
// dark, rows of `stride` bytes) at the positions of PlaceCodewords.
void ReadCodewords(const uint8_t* matrix, int stride, const ModulePosition* positions, int count,
                   uint8_t* codewords);

}  // namespace symdec::dm
