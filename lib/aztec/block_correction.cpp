#include "aztec/block_correction.h"

namespace symdec::aztec {
namespace {

// True when the syndromes c(alpha^j), j = 1 .. count, all vanish; Horner in
// the log domain.
bool SyndromesVanish(const GaloisField& f, const uint16_t* words, int n, int count) {
    for (int j = 1; j <= count; ++j) {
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

int CorrectBlock(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work) {
    const int n = dataCount + checkCount;
    if (dataCount < 1 || checkCount < 1 || n > field.order) return -1;
    // Most blocks read clean; this check spares them the full decoder.
    if (SyndromesVanish(field, words, n, checkCount)) return 0;
    int corrected = 0;
    if (RsDecode(field, dataCount, checkCount, words, work, &corrected) < 0) return -1;
    return SyndromesVanish(field, words, n, checkCount) ? corrected : -1;
}

}  // namespace symdec::aztec
