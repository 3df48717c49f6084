/*
 * Decodes a sampled module matrix held in the shared SymbolWork against ECC 200 sizes, trying the
 * matrix as read and then, when allowed, its transpose. Each attempt places the codewords for the
 * size, reads them from the matrix, corrects the blocks and, only on success, decodes the data
 * into work.data. Because the work block is reused, a later attempt overwrites the fields of an
 * earlier one. A failed transposed attempt transposes the matrix back, so it stays as sampled.
 */
#include "datamatrix/symbol_decode.h"

#include <algorithm>
#include <utility>

#include "datamatrix/error_correction.h"

namespace symdec::dm {
namespace {

// Values of the mirror option; 3 passes both tests below, so both orientations are allowed.
constexpr int kNormalOnly = 1;
constexpr int kMirroredOnly = 2;

int DecodeOrientation(SymbolWork& work, const SymbolAttributes& size) {
    work.size = &size;
    work.codewordCount = PlaceCodewords(size, work.bitPositions.data());
    ReadCodewords(work.matrix.data(), kMatrixStride, work.bitPositions.data(), work.codewordCount,
                  work.codewords.data());
    const CorrectionResult corrected = CorrectBlocks(size, work.codewords.data());
    // Set even when correction fails, so it describes the last attempt.
    work.unusedErrorCorrection = corrected.unusedErrorCorrection;
    if (corrected.total < 0) {
        work.failureReason = kReasonCorrection;
        return -1;
    }
    DecodeDataCodewords(work.codewords.data(), size.TotalDataCodewords(), work.data);
    return corrected.total;
}

}  // namespace

void TransposeMatrix(uint8_t* matrix, int side) {
    for (int r = 0; r < side; ++r) {
        // Only pairs above the diagonal are swapped, so each pair is exchanged once.
        for (int c = r + 1; c < side; ++c) std::swap(matrix[r * kMatrixStride + c], matrix[c * kMatrixStride + r]);
    }
}

int DecodeSymbol(SymbolWork& work, int moduleRows, int moduleColumns, int mirror) {
    work.size = nullptr;
    work.mirrored = false;
    // Stays kReasonSize when neither orientation matches a size; DecodeOrientation changes it to
    // kReasonCorrection.
    work.failureReason = kReasonSize;
    work.unusedErrorCorrection = 0.0f;

    // A square matrix may try both orientations, while a 12 × 26 matrix tries only as read and a
    // 26 × 12 matrix only transposed.
    if (moduleRows <= moduleColumns && mirror != kMirroredOnly) {
        if (const SymbolAttributes* size = FindSymbolSize(moduleRows, moduleColumns)) {
            const int status = DecodeOrientation(work, *size);
            if (status >= 0) return status;
        }
    }
    if (moduleRows >= moduleColumns && mirror != kNormalOnly) {
        if (const SymbolAttributes* size = FindSymbolSize(moduleColumns, moduleRows)) {
            // Transposing the larger side's square moves all of a 26 × 12 matrix into 12 rows of
            // 26.
            const int side = std::max(moduleRows, moduleColumns);
            TransposeMatrix(work.matrix.data(), side);
            const int status = DecodeOrientation(work, *size);
            if (status >= 0) {
                work.mirrored = true;
                return status;
            }
            TransposeMatrix(work.matrix.data(), side);
        }
    }
    return -1;
}

}  // namespace symdec::dm
