// Decoding one sampled module matrix: size and orientation, placement,
// error correction and data decodation.
#pragma once

#include <array>
#include <cstdint>

#include "datamatrix/data_decodation.h"
#include "datamatrix/placement.h"
#include "datamatrix/symbol_table.h"

namespace symdec::dm {

inline constexpr int kMatrixStride = kMaxSymbolModules;

// Why a symbol failed to decode (the best-failure reasons of the search).
inline constexpr int kReasonSize = 3;        // no ECC 200 size in an allowed orientation
inline constexpr int kReasonCorrection = 5;  // a block could not be corrected

// The symbol work block, reused for every candidate.
struct SymbolWork {
    // One byte per module (1 dark, 0 light), row 0 the bottom row along the
    // solid L, column 0 the solid left column; rows of kMatrixStride bytes.
    std::array<uint8_t, kMaxSymbolModules * kMatrixStride> matrix;
    // Outcome of the last DecodeSymbol.
    const SymbolAttributes* size;  // the decoded orientation's attributes, or null
    bool mirrored;                 // the matrix was transposed to decode
    int failureReason;             // kReasonSize or kReasonCorrection when it failed
    float unusedErrorCorrection;
    int codewordCount;
    std::array<uint8_t, kMaxCodewords> codewords;
    std::array<ModulePosition, 8 * kMaxCodewords> bitPositions;
    DecodedData data;
};

// Decodes work.matrix, sampled as moduleRows x moduleColumns. `mirror` is the
// option (1 normal only, 2 mirrored only, 3 both): a matrix is first decoded
// as read when it is an upright ECC 200 size, then, when allowed, transposed
// (a mirrored image reads as the transpose of the symbol). Returns the number
// of corrected codewords, or -1 with work.failureReason set. After a
// successful mirrored decode the matrix stays transposed.
int DecodeSymbol(SymbolWork& work, int moduleRows, int moduleColumns, int mirror);

// Transposes the top-left side x side square of a module matrix in place.
void TransposeMatrix(uint8_t* matrix, int side);

}  // namespace symdec::dm
