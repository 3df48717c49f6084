#include "aztec/codewords.h"

#include <algorithm>

#include "common/galois_field.h"

namespace symdec::aztec {
namespace {

// True when the first 2t syndromes c(alpha^j), j = 1 .. 2t, of the block
// (index p = coefficient of x^p) are all 0. Most blocks read clean; this
// check, in the log domain, saves the full decoder's work for them.
bool SyndromesVanish(const GaloisField& f, const uint16_t* words, int n, int twoT) {
    for (int j = 1; j <= twoT; ++j) {
        unsigned s = 0;
        for (int p = n - 1; p >= 0; --p) {
            if (s != 0) {
                int e = f.log[s] + j;
                if (e >= f.order) e -= f.order;
                s = f.exp[static_cast<size_t>(e)];
            }
            s ^= words[p];
        }
        if (s != 0) return false;
    }
    return true;
}

}  // namespace

int CorrectCodewords(CodewordBlock& block, int dataCount, RsWorkspace& work) {
    if (dataCount < 1 || dataCount >= block.count) return -1;
    int corrected = 0;
    const GaloisField& field = AztecField(block.wordBits);
    const int checkCount = block.count - dataCount;
    if (!SyndromesVanish(field, block.words.data(), block.count, checkCount / 2 * 2) &&
        RsDecode(field, dataCount, checkCount, block.words.data(), work, &corrected) < 0)
        return -1;
    std::reverse(block.words.begin(), block.words.begin() + block.count);
    return corrected;
}

}  // namespace symdec::aztec
