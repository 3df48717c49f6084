// ECC 200 block de-interleaving and Reed-Solomon correction.
#pragma once

#include <cstdint>

#include "datamatrix/symbol_table.h"

namespace symdec::dm {

// Offset added to the running total when a block cannot be corrected.
inline constexpr int kUncorrectablePenalty = 10000;

struct CorrectionResult {
    int total;                    // corrected codewords; negative when a block failed
    float unusedErrorCorrection;  // lowest 1 - 2 * corrected / check over the blocks; 0 on failure
};

// Corrects the codewords of one symbol (interleaved data codewords, then the
// interleaved check codewords) in place, block by block. A 144 x 144 symbol
// whose blocks fail with the standard check-codeword assignment is tried
// once more with the rotated assignment some encoders produce.
CorrectionResult CorrectBlocks(const SymbolAttributes& size, uint8_t* codewords);

}  // namespace symdec::dm
