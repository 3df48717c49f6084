/*
 * Corrects a codeword block with Reed-Solomon, then puts its words in data-first order.
 */
#include "aztec/codewords.h"

#include <algorithm>

#include "aztec/block_correction.h"
#include "common/galois_field.h"

namespace symdec::aztec {

int CorrectCodewords(CodewordBlock& block, int dataCount, RsWorkspace& work) {
    // A block needs at least one data word and one check word, so a dataCount equal to count is
    // rejected.
    if (dataCount < 1 || dataCount >= block.count) return -1;
    const int corrected = CorrectBlock(AztecField(block.wordBits), dataCount, block.count - dataCount, block.words.data(), work);
    if (corrected < 0) return -1;
    std::reverse(block.words.begin(), block.words.begin() + block.count);
    return corrected;
}

}  // namespace symdec::aztec
