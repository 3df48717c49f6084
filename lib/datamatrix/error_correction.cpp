#include "datamatrix/error_correction.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/reed_solomon.h"

namespace symdec::dm {
namespace {

constexpr int kMaxBlockWords = 255;
constexpr int kRotatedRun = 10;

// One pass over all blocks; block b holds the interleaved codewords b, b + B,
// b + 2B, ... of the data and, likewise, of the check codewords.
CorrectionResult CorrectAllBlocks(const SymbolAttributes& size, uint8_t* codewords) {
    const int blocks = size.blocks;
    const int dataCount = size.TotalDataCodewords();
    const int check = size.checkPerBlock;
    CorrectionResult result{0, 1.0f};
    std::array<uint8_t, kMaxBlockWords> block{};
    for (int b = 0; b < blocks; ++b) {
        const int data = (dataCount - b + blocks - 1) / blocks;
        const int n = data + check;
        // Reversed layout: the block's first codeword is the highest power.
        for (int i = 0; i < data; ++i) block[static_cast<size_t>(n - 1 - i)] = codewords[b + i * blocks];
        for (int i = 0; i < check; ++i) {
            block[static_cast<size_t>(check - 1 - i)] = codewords[dataCount + b + i * blocks];
        }
        int corrected = 0;
        if (RsDecodeDataMatrix(data, check, block.data(), &corrected) < 0) {
            result.total -= kUncorrectablePenalty;
            result.unusedErrorCorrection = 0.0f;
            return result;
        }
        for (int i = 0; i < data; ++i) codewords[b + i * blocks] = block[static_cast<size_t>(n - 1 - i)];
        for (int i = 0; i < check; ++i) {
            codewords[dataCount + b + i * blocks] = block[static_cast<size_t>(check - 1 - i)];
        }
        result.total += corrected;
        result.unusedErrorCorrection = std::min(
            result.unusedErrorCorrection, std::max(0.0f, 1.0f - 2.0f * static_cast<float>(corrected) / check));
    }
    return result;
}

// The rotated assignment: within every run of ten interleaved check
// codewords, the codeword read at position 10k + r belongs at 10k + (r + 8)
// mod 10, so the run starts with the check codewords of the last two blocks.
void RotateCheckCodewords(const SymbolAttributes& size, uint8_t* codewords) {
    uint8_t* check = codewords + size.TotalDataCodewords();
    const int count = size.TotalCheckCodewords();
    std::array<uint8_t, kRotatedRun> run{};
    for (int start = 0; start + kRotatedRun <= count; start += kRotatedRun) {
        for (int r = 0; r < kRotatedRun; ++r) run[static_cast<size_t>((r + 8) % kRotatedRun)] = check[start + r];
        std::memcpy(check + start, run.data(), run.size());
    }
}

}  // namespace

CorrectionResult CorrectBlocks(const SymbolAttributes& size, uint8_t* codewords) {
    if (size.rows != 144) return CorrectAllBlocks(size, codewords);

    std::array<uint8_t, kMaxCodewords> asRead{};
    const int count = size.TotalCodewords();
    std::memcpy(asRead.data(), codewords, static_cast<size_t>(count));
    const CorrectionResult standard = CorrectAllBlocks(size, codewords);
    if (standard.total >= 0) return standard;
    std::memcpy(codewords, asRead.data(), static_cast<size_t>(count));
    RotateCheckCodewords(size, codewords);
    return CorrectAllBlocks(size, codewords);
}

}  // namespace symdec::dm
