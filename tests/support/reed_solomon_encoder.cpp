/*
 * Computes systematic Reed-Solomon check words for test blocks in several fields. One template
 * builds the generator polynomial and then divides the shifted data by it. The wrappers differ
 * only in field and first root: 1 for Aztec, Data Matrix and four-state, and 0 for QR.
 */
#include "support/reed_solomon_encoder.h"

#include "common/galois_field.h"

namespace symtest {
namespace {

template <class Field, class Word>
std::vector<Word> Encode(const Field& f, const std::vector<Word>& data, int checkCount, int firstRoot) {
    // Generator g(x) = prod (x - alpha^(firstRoot + i)), highest degree first.
    std::vector<uint16_t> g{1};
    for (int i = 0; i < checkCount; ++i) {
        const uint16_t root = symdec::GfPow(f, firstRoot + i);
        g.push_back(0);
        // Multiplies g by (x + root), since addition is XOR; going from the top index down leaves
        // g[j - 1] unchanged until it has been used.
        for (size_t j = g.size() - 1; j > 0; --j) g[j] ^= symdec::GfMul(f, g[j - 1], root);
    }
    // Remainder of data(x) * x^r divided by g(x).
    std::vector<uint16_t> rem(static_cast<size_t>(checkCount), 0);
    for (Word w : data) {
        // Shift-register division: the incoming word combined with the leading remainder word
        // decides how much of g to subtract.
        const uint16_t lead = static_cast<uint16_t>(w ^ (checkCount ? rem[0] : 0));
        for (int i = 0; i + 1 < checkCount; ++i) rem[size_t(i)] = static_cast<uint16_t>(rem[size_t(i) + 1] ^ symdec::GfMul(f, lead, g[size_t(i) + 1]));
        // With one check word and first root 0 the generator is x + 1, so the single check word
        // ends up as the XOR of all data words.
        if (checkCount) rem[size_t(checkCount) - 1] = symdec::GfMul(f, lead, g[size_t(checkCount)]);
    }
    // With zero check words the block is the data alone.
    std::vector<Word> block = data;
    for (uint16_t v : rem) block.push_back(static_cast<Word>(v));
    return block;
}

}  // namespace

std::vector<uint16_t> RsEncodeAztec(int bits, const std::vector<uint16_t>& data, int checkCount) {
    return Encode(symdec::AztecField(bits), data, checkCount, 1);
}

std::vector<uint8_t> RsEncodeDataMatrix(const std::vector<uint8_t>& data, int checkCount) {
    return Encode(symdec::kDataMatrixField, data, checkCount, 1);
}

std::vector<uint8_t> RsEncodeFourState(const std::vector<uint8_t>& data, int checkCount) {
    return Encode(symdec::kFourStateField, data, checkCount, 1);
}

std::vector<uint8_t> RsEncodeQr(const std::vector<uint8_t>& data, int checkCount) {
    return Encode(symdec::kQrField, data, checkCount, 0);
}

}  // namespace symtest
