#include "aztec/block_correction.h"

#include <algorithm>

namespace symdec::aztec {
namespace {

// c(alpha) = sum over p of words[p] alpha^p.
uint16_t FirstSyndrome(const GaloisField& f, const uint16_t* words, int n) {
    uint16_t syndrome = 0;
    for (int p = 0; p < n; ++p) {  // n <= order, so log + p < 2 order
        if (words[p] == 0) continue;
        int e = f.log[words[p]] + p;
        if (e >= f.order) e -= f.order;
        syndrome ^= f.exp[static_cast<size_t>(e)];
    }
    return syndrome;
}

// True when the syndromes c(alpha^j) = sum over p of words[p] alpha^(jp),
// j = 1 .. count, all vanish. A block with errors nearly always shows them
// in the first syndrome, which alone then settles the answer. Word by word,
// each syndrome's term follows from the previous one's exponent by adding
// p, so the syndromes accumulate independently (no chain of dependent
// multiplications).
bool SyndromesVanish(const GaloisField& f, const uint16_t* words, int n, int count, uint16_t* syndromes) {
    if (FirstSyndrome(f, words, n) != 0) return false;
    std::fill(syndromes, syndromes + count, uint16_t{0});
    for (int p = 0; p < n; ++p) {
        if (words[p] == 0) continue;
        const int step = p % f.order;
        int e = f.log[words[p]];
        for (int j = 0; j < count; ++j) {
            e += step;
            if (e >= f.order) e -= f.order;
            syndromes[j] ^= f.exp[static_cast<size_t>(e)];
        }
    }
    return std::all_of(syndromes, syndromes + count, [](uint16_t s) { return s == 0; });
}

}  // namespace

int CorrectBlock(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work) {
    const int n = dataCount + checkCount;
    if (dataCount < 1 || checkCount < 1 || n > field.order) return -1;
    // Most blocks read clean; this check spares them the full decoder.
    uint16_t* syndromes = work.scratch.data();  // free between decoder calls
    if (SyndromesVanish(field, words, n, checkCount, syndromes)) return 0;
    int corrected = 0;
    if (RsDecode(field, dataCount, checkCount, words, work, &corrected) < 0) return -1;
    return SyndromesVanish(field, words, n, checkCount, syndromes) ? corrected : -1;
}

}  // namespace symdec::aztec
