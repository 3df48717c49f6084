#include "aztec/block_correction.h"

namespace symdec::aztec {
namespace {

// c(alpha^j) = sum over p of words[p] alpha^(jp).
uint16_t Syndrome(const GaloisField& f, const uint16_t* words, int n, int j) {
    uint16_t syndrome = 0;
    for (int p = 0; p < n; ++p) {  // n <= order, so log + (jp mod order) < 2 order
        if (words[p] == 0) continue;
        int e = f.log[words[p]] + j * p % f.order;
        if (e >= f.order) e -= f.order;
        syndrome ^= f.exp[static_cast<size_t>(e)];
    }
    return syndrome;
}

}  // namespace

int CorrectBlock(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work) {
    const int n = dataCount + checkCount;
    if (dataCount < 1 || checkCount < 1 || n > field.order) return -1;
    // The decoder accepts a block only when its 2t syndromes vanish (a clean
    // block costs it just those); an even check count leaves nothing more to
    // verify, an odd one the last syndrome.
    int corrected = 0;
    if (RsDecode(field, dataCount, checkCount, words, work, &corrected) < 0) return -1;
    return checkCount % 2 == 0 || Syndrome(field, words, n, checkCount) == 0 ? corrected : -1;
}

}  // namespace symdec::aztec
