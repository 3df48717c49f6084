#include "common/reed_solomon.h"

#include <algorithm>

namespace symdec {
namespace {

// The two code families differ only in their first generator root and in how
// a decode is accepted.
enum class Variant { NarrowSense, QrCode };

// GfMul without its division: a logarithm is at most the group order (a
// byte field stores log 1 as the order), so one subtraction reduces the sum.
template <class Field>
uint16_t Mul(const Field& f, uint16_t a, uint16_t b) {
    if (a == 0 || b == 0) return 0;
    int e = f.Log(a) + f.Log(b);
    if (e >= f.order) e -= f.order;
    return f.Exp(e);
}

template <class Field>
uint16_t PolyEval(const Field& f, const uint16_t* poly, int degree, uint16_t x) {
    uint16_t value = poly[degree];
    for (int i = degree - 1; i >= 0; --i) value = static_cast<uint16_t>(Mul(f, value, x) ^ poly[i]);
    return value;
}

// Syndromes S_j = c(alpha^(firstRoot + j)), j = 0 .. count-1; true when all
// are 0. Word p adds words[p] * alpha^((firstRoot + j) p) to S_j: its
// exponent grows by p from one syndrome to the next, so the syndromes
// accumulate independently, without a chain of dependent multiplications.
template <class Field>
bool ComputeSyndromes(const Field& f, const uint16_t* words, int n, int firstRoot, int count, uint16_t* syndromes) {
    std::fill(syndromes, syndromes + count, uint16_t{0});
    for (int p = 0; p < n; ++p) {  // n <= order, so p is its own residue
        if (words[p] == 0) continue;
        int e = (f.Log(words[p]) + firstRoot * p) % f.order;
        for (int j = 0; j < count; ++j) {
            syndromes[j] ^= f.Exp(e);
            e += p;
            if (e >= f.order) e -= f.order;
        }
    }
    return std::all_of(syndromes, syndromes + count, [](uint16_t v) { return v == 0; });
}

// Chien search: the positions p < n where Lambda(alpha^-p) = 0, stopping at
// `limit` roots; returns their count. Term i of Lambda(alpha^-p) has the
// logarithm log(lambda_i) - i p, kept in `termLog` (kNoTerm for a zero
// coefficient) and stepped from one position to the next.
template <class Field>
int FindErrorPositions(const Field& f, const uint16_t* lambda, int degree, int n, int limit, uint16_t* termLog,
                       uint16_t* positions) {
    constexpr uint16_t kNoTerm = 0xFFFF;
    for (int i = 0; i <= degree; ++i) termLog[i] = lambda[i] == 0 ? kNoTerm : static_cast<uint16_t>(f.Log(lambda[i]) % f.order);
    int roots = 0;
    for (int p = 0; p < n && roots < limit; ++p) {
        uint16_t value = 0;
        for (int i = 0; i <= degree; ++i) {
            if (termLog[i] == kNoTerm) continue;
            value ^= f.Exp(termLog[i]);
            const int e = termLog[i] - i;  // degree <= t < order
            termLog[i] = static_cast<uint16_t>(e < 0 ? e + f.order : e);
        }
        if (value == 0) positions[roots++] = static_cast<uint16_t>(p);
    }
    return roots;
}

// Berlekamp-Massey over S_1 .. S_2t (syndromes[0 .. twoT-1]); returns the
// degree L of the error locator left in work.locator. Every loop runs only
// over the terms that can be non-zero: lambda has degree at most
// lambdaDegree and the correction polynomial at most correctionDegree; the
// workspace is zero beyond them.
template <class Field>
int BerlekampMassey(const Field& f, int twoT, RsWorkspace& work) {
    uint16_t* lambda = work.locator.data();
    uint16_t* correction = work.correction.data();
    uint16_t* previous = work.scratch.data();
    const uint16_t* s = work.syndromes.data();
    lambda[0] = correction[0] = 1;
    int length = 0;
    int lambdaDegree = 0;
    int correctionDegree = 0;
    for (int step = 1; step <= twoT; ++step) {
        uint16_t delta = s[step - 1];
        for (int i = 1; i <= length; ++i) delta ^= Mul(f, lambda[i], s[step - 1 - i]);
        // correction <- x * correction
        correctionDegree = std::min(correctionDegree + 1, twoT);
        for (int i = correctionDegree; i > 0; --i) correction[i] = correction[i - 1];
        correction[0] = 0;
        if (delta == 0) continue;
        const int previousDegree = lambdaDegree;
        std::copy_n(lambda, previousDegree + 1, previous);
        lambdaDegree = std::max(lambdaDegree, correctionDegree);
        for (int i = 0; i <= correctionDegree; ++i) lambda[i] ^= Mul(f, delta, correction[i]);
        if (2 * length <= step - 1) {
            length = step - length;
            const uint16_t deltaInverse = GfDiv(f, 1, delta);
            for (int i = 0; i <= previousDegree; ++i) correction[i] = Mul(f, previous[i], deltaInverse);
            std::fill(correction + previousDegree + 1, correction + correctionDegree + 1, uint16_t{0});
            correctionDegree = previousDegree;
        }
    }
    return length;
}

// Omega(x) = S(x) * Lambda(x) mod x^2t, with S(x) = S_1 + S_2 x + ...
template <class Field>
void ErrorEvaluator(const Field& f, int twoT, int degree, RsWorkspace& work) {
    for (int i = 0; i < twoT; ++i) {
        uint16_t value = 0;
        for (int j = 0; j <= std::min(i, degree); ++j) value ^= Mul(f, work.syndromes[i - j], work.locator[j]);
        work.evaluator[i] = value;
    }
}

// Lambda'(x) evaluated at x: the odd-degree terms, each lowered by one.
template <class Field>
uint16_t LocatorDerivative(const Field& f, const uint16_t* lambda, int degree, uint16_t x) {
    uint16_t value = 0;
    const uint16_t xSquared = Mul(f, x, x);
    uint16_t power = 1;  // x^(i-1) for odd i
    for (int i = 1; i <= degree; i += 2) {
        value ^= Mul(f, lambda[i], power);
        power = Mul(f, power, xSquared);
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
    // Only the two polynomials that Berlekamp-Massey grows in place are read
    // before they are written; clearing them alone keeps a small block from
    // paying for the whole workspace.
    std::fill_n(work.locator.begin(), twoT + 1, uint16_t{0});
    std::fill_n(work.correction.begin(), twoT + 1, uint16_t{0});
    const int firstRoot = variant == Variant::QrCode ? 0 : 1;
    const int syndromeCount = variant == Variant::QrCode ? r : twoT;
    if (ComputeSyndromes(f, words, n, firstRoot, syndromeCount, work.syndromes.data())) return 0;

    const int degree = BerlekampMassey(f, twoT, work);
    // A locator longer than t means more errors than the code corrects: any
    // correction of at most t words that restored a codeword would give a
    // shorter locator, which Berlekamp-Massey would have found.
    if (degree > t) return kRsUncorrectable;
    ErrorEvaluator(f, twoT, degree, work);

    const int roots = FindErrorPositions(f, work.locator.data(), degree, n, t, work.scratch.data(), work.errorIndex.data());
    // Fewer roots than the locator's degree: by the same argument no
    // correction at these positions can restore a codeword.
    if (roots != degree) return kRsUncorrectable;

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
