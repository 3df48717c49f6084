#include "common/reed_solomon.h"

#include <algorithm>

namespace symdec {
namespace {

// The two code families differ only in their first generator root and in how
// a decode is accepted.
enum class Variant { NarrowSense, QrCode };

template <class Field>
uint16_t PolyEval(const Field& f, const uint16_t* poly, int degree, uint16_t x) {
    uint16_t value = poly[degree];
    for (int i = degree - 1; i >= 0; --i) value = static_cast<uint16_t>(GfMul(f, value, x) ^ poly[i]);
    return value;
}

// Syndromes S_j = c(alpha^(firstRoot + j)), j = 0 .. count-1; true when all are 0.
template <class Field>
bool ComputeSyndromes(const Field& f, const uint16_t* words, int n, int firstRoot, int count, uint16_t* syndromes) {
    bool clean = true;
    for (int j = 0; j < count; ++j) {
        syndromes[j] = PolyEval(f, words, n - 1, GfPow(f, firstRoot + j));
        if (syndromes[j] != 0) clean = false;
    }
    return clean;
}

// Berlekamp-Massey over S_1 .. S_2t (syndromes[0 .. twoT-1]); returns the
// degree L of the error locator left in work.locator.
template <class Field>
int BerlekampMassey(const Field& f, int twoT, RsWorkspace& work) {
    uint16_t* lambda = work.locator.data();
    uint16_t* correction = work.correction.data();
    uint16_t* previous = work.scratch.data();
    const uint16_t* s = work.syndromes.data();
    lambda[0] = correction[0] = 1;
    int length = 0;
    for (int step = 1; step <= twoT; ++step) {
        uint16_t delta = s[step - 1];
        for (int i = 1; i <= length; ++i) delta ^= GfMul(f, lambda[i], s[step - 1 - i]);
        // correction <- x * correction
        for (int i = twoT; i > 0; --i) correction[i] = correction[i - 1];
        correction[0] = 0;
        if (delta == 0) continue;
        std::copy_n(lambda, twoT + 1, previous);
        for (int i = 0; i <= twoT; ++i) lambda[i] ^= GfMul(f, delta, correction[i]);
        if (2 * length <= step - 1) {
            length = step - length;
            for (int i = 0; i <= twoT; ++i) correction[i] = GfDiv(f, previous[i], delta);
        }
    }
    return length;
}

// Omega(x) = S(x) * Lambda(x) mod x^2t, with S(x) = S_1 + S_2 x + ...
template <class Field>
void ErrorEvaluator(const Field& f, int twoT, RsWorkspace& work) {
    for (int i = 0; i < twoT; ++i) {
        uint16_t value = 0;
        for (int j = 0; j <= i; ++j) value ^= GfMul(f, work.syndromes[i - j], work.locator[j]);
        work.evaluator[i] = value;
    }
}

// Lambda'(x) evaluated at x: the odd-degree terms, each lowered by one.
template <class Field>
uint16_t LocatorDerivative(const Field& f, const uint16_t* lambda, int degree, uint16_t x) {
    uint16_t value = 0;
    const uint16_t xSquared = GfMul(f, x, x);
    uint16_t power = 1;  // x^(i-1) for odd i
    for (int i = 1; i <= degree; i += 2) {
        value ^= GfMul(f, lambda[i], power);
        power = GfMul(f, power, xSquared);
    }
    return value;
}

// Remainder of the block by the QR generator polynomial is zero.
bool DividesByQrGenerator(const uint16_t* words, int n, int r) {
    const uint8_t* g = QrGeneratorPolynomial(r);
    std::array<uint16_t, 256> rem{};
    for (int p = n - 1; p >= 0; --p) {  // highest coefficient first
        const uint16_t lead = static_cast<uint16_t>(rem[0] ^ words[p]);
        std::copy(rem.begin() + 1, rem.begin() + r, rem.begin());
        rem[static_cast<size_t>(r - 1)] = 0;
        for (int i = 0; i < r; ++i) rem[static_cast<size_t>(i)] ^= GfMul(kQrField, lead, g[i + 1]);
    }
    return std::all_of(rem.begin(), rem.begin() + r, [](uint16_t v) { return v == 0; });
}

template <class Field>
int DecodeBlock(const Field& f, Variant variant, int k, int r, uint16_t* words, RsWorkspace& work) {
    const int n = k + r;
    const int t = r / 2;
    const int twoT = 2 * t;
    if (twoT < 1 || n > f.order || k < 0) return twoT < 1 ? 0 : kRsUncorrectable;
    work = RsWorkspace{};
    const int firstRoot = variant == Variant::QrCode ? 0 : 1;
    const int syndromeCount = variant == Variant::QrCode ? r : twoT;
    if (ComputeSyndromes(f, words, n, firstRoot, syndromeCount, work.syndromes.data())) return 0;

    const int degree = BerlekampMassey(f, twoT, work);
    ErrorEvaluator(f, twoT, work);

    // Chien search, stopping at t roots.
    int roots = 0;
    for (int p = 0; p < n && roots < t; ++p) {
        if (PolyEval(f, work.locator.data(), degree, GfPow(f, -p)) == 0) work.errorIndex[roots++] = static_cast<uint16_t>(p);
    }

    int corrected = 0;
    for (int i = 0; i < roots; ++i) {
        const int p = work.errorIndex[i];
        const uint16_t xInverse = GfPow(f, -p);
        const uint16_t omega = PolyEval(f, work.evaluator.data(), twoT - 1, xInverse);
        const uint16_t derivative = LocatorDerivative(f, work.locator.data(), degree, xInverse);
        if (derivative == 0 && variant == Variant::NarrowSense) return kRsUncorrectable;
        if (omega == 0 || derivative == 0) continue;
        uint16_t magnitude = GfDiv(f, omega, derivative);
        // With roots from alpha^0 the evaluator carries an extra factor X^-1.
        if (variant == Variant::QrCode) magnitude = GfMul(f, magnitude, GfPow(f, p));
        words[p] ^= magnitude;
        ++corrected;
    }

    const bool accepted = variant == Variant::QrCode
                              ? DividesByQrGenerator(words, n, r)
                              : ComputeSyndromes(f, words, n, firstRoot, twoT, work.syndromes.data());
    return accepted ? corrected : kRsUncorrectable;
}

int Report(int result, int* correctedCount) {
    if (correctedCount) *correctedCount = result;
    return result;
}

// Byte-word front end: widens the block, decodes, writes back on success.
template <class Field>
int DecodeByteBlock(const Field& f, Variant variant, int k, int r, uint8_t* words, int* correctedCount) {
    const int n = k + r;
    if (k < 0 || r < 0 || n > f.order) return Report(kRsUncorrectable, correctedCount);
    std::array<uint16_t, 256> wide{};
    std::copy_n(words, n, wide.begin());
    RsWorkspace work;
    const int result = DecodeBlock(f, variant, k, r, wide.data(), work);
    if (result > 0) {
        for (int i = 0; i < n; ++i) words[i] = static_cast<uint8_t>(wide[static_cast<size_t>(i)]);
    }
    return Report(result, correctedCount);
}

constexpr std::array<std::array<uint8_t, kMaxQrCheckWords + 1>, kMaxQrCheckWords + 1> MakeQrGenerators() {
    std::array<std::array<uint8_t, kMaxQrCheckWords + 1>, kMaxQrCheckWords + 1> table{};
    for (int r = 1; r <= kMaxQrCheckWords; ++r) {
        // g(x) = (x - alpha^0)(x - alpha^1)...(x - alpha^(r-1)), highest degree first.
        std::array<uint8_t, kMaxQrCheckWords + 1> g{};
        g[0] = 1;
        for (int i = 0; i < r; ++i) {
            const uint16_t root = GfPow(kQrField, i);
            for (int j = i + 1; j > 0; --j) {
                g[static_cast<size_t>(j)] = static_cast<uint8_t>(g[static_cast<size_t>(j)] ^ GfMul(kQrField, g[static_cast<size_t>(j - 1)], root));
            }
        }
        table[static_cast<size_t>(r)] = g;
    }
    return table;
}

constexpr auto kQrGenerators = MakeQrGenerators();

}  // namespace

int RsDecode(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work,
             int* correctedCount) {
    if (dataCount < 0 || checkCount < 0 || dataCount + checkCount > kMaxRsBlockWords)
        return Report(kRsUncorrectable, correctedCount);
    return Report(DecodeBlock(field, Variant::NarrowSense, dataCount, checkCount, words, work), correctedCount);
}

int RsDecodeDataMatrix(int dataCount, int checkCount, uint8_t* words, int* correctedCount) {
    return DecodeByteBlock(kDataMatrixField, Variant::NarrowSense, dataCount, checkCount, words, correctedCount);
}

int RsDecodeFourState(int dataCount, int checkCount, uint8_t* words, int* correctedCount) {
    return DecodeByteBlock(kFourStateField, Variant::NarrowSense, dataCount, checkCount, words, correctedCount);
}

int RsDecodeQr(int dataCount, int checkCount, uint8_t* words, int* correctedCount) {
    if (checkCount > kMaxQrCheckWords) return Report(kRsUncorrectable, correctedCount);
    return DecodeByteBlock(kQrField, Variant::QrCode, dataCount, checkCount, words, correctedCount);
}

const uint8_t* QrGeneratorPolynomial(int checkCount) {
    if (checkCount < 1 || checkCount > kMaxQrCheckWords) return nullptr;
    return kQrGenerators[static_cast<size_t>(checkCount)].data();
}

}  // namespace symdec
