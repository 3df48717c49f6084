/*
 * Decodes Reed-Solomon words over the prime field of 929 elements, correcting erasures and errors.
 * RsDecode929 computes syndromes, runs Berlekamp-Massey seeded with the erasure locator, builds
 * the evaluator, tests every position as a locator root, applies Forney magnitudes and finally
 * checks that every syndrome vanishes. words[p] is the coefficient of x^p, and the Rs929Workspace
 * arrays carry the polynomials between these steps.
 */
#include "pdf417/gf929.h"

#include <algorithm>

namespace symdec::pdf417 {
namespace {

int Add(int a, int b) { return (a + b) % kGf929Prime; }
// Adding the prime first keeps the result in 0 .. 928 for inputs in that range.
int Sub(int a, int b) { return (a - b + kGf929Prime) % kGf929Prime; }

// The reversed polynomial words[0] + words[1] x + ... at x.
int Evaluate(const int* words, int count, int x) {
    int value = 0;
    for (int p = count - 1; p >= 0; --p) value = Add(Gf929Mul(value, x), words[p]);
    return value;
}

// S_i = c(3^i) for i = 1 .. count into syndromes[i - 1]; false on time-out.
bool Syndromes(const int* words, int n, int count, int* syndromes, bool& clean, const StopCheck& stop) {
    clean = true;
    for (int i = 1; i <= count; ++i) {
        syndromes[i - 1] = Evaluate(words, n, Gf929Power(i));
        if (syndromes[i - 1] != 0) clean = false;
        if (stop.Expired()) return false;
    }
    return true;
}

// Berlekamp-Massey started from the erasure locator prod (1 - 3^p x): leaves
// the errata locator in work.locator and returns its degree bound L.
int ErrataLocator(int twoT, const int* erasures, int erasureCount, Rs929Workspace& work) {
    int* lambda = work.locator.data();
    int* b = work.previous.data();
    int* next = work.scratch.data();
    const int* s = work.syndromes.data();
    const int size = twoT + 2;
    std::fill_n(lambda, size, 0);
    lambda[0] = 1;
    for (int e = 0; e < erasureCount; ++e) {
        const int root = Gf929Power(erasures[e]);
        // Multiplies the locator by (1 - root x) in place; going downward reads each lambda[j - 1]
        // before it is overwritten, and after e factors only e + 1 coefficients can change.
        for (int j = e + 1; j >= 1; --j) lambda[j] = Sub(lambda[j], Gf929Mul(root, lambda[j - 1]));
    }
    std::copy_n(lambda, size, b);
    int length = erasureCount;
    for (int r = erasureCount + 1; r <= twoT; ++r) {
        int delta = 0;
        for (int j = 0; j < r && j < size; ++j) delta = Add(delta, Gf929Mul(lambda[j], s[r - 1 - j]));
        // next = lambda - delta * x * b
        next[0] = lambda[0];
        for (int j = 1; j < size; ++j) next[j] = Sub(lambda[j], Gf929Mul(delta, b[j - 1]));
        // The length grows only on a nonzero discrepancy when the locator is too short for the
        // syndromes seen beyond the erasures; otherwise b is shifted by one power of x, for which
        // the size twoT + 2 leaves room.
        if (delta != 0 && 2 * length <= r + erasureCount - 1) {
            length = r + erasureCount - length;
            const int inverse = Gf929Inverse(delta);
            for (int j = 0; j < size; ++j) b[j] = Gf929Mul(lambda[j], inverse);
        } else {
            for (int j = size - 1; j >= 1; --j) b[j] = b[j - 1];
            b[0] = 0;
        }
        std::copy_n(next, size, lambda);
    }
    return length;
}

}  // namespace

int RsDecode929(int dataCount, int ecCount, int* words, const int* erasures, int erasureCount,
                Rs929Workspace& work, StopCheck stop) {
    const int n = dataCount + ecCount;
    // Decoding uses an even number of syndromes; with an odd ecCount the last check word is still
    // covered by the verification at the end.
    const int twoT = ecCount & ~1;
    if (dataCount < 0 || ecCount < 1 || ecCount > kRs929MaxCheckWords || n > kRs929MaxWords || erasureCount < 0 ||
        erasureCount > twoT) {
        return kRs929Refused;
    }
    for (int e = 0; e < erasureCount; ++e) {
        if (erasures[e] < 0 || erasures[e] >= n) return kRs929Refused;
    }
    bool clean = false;
    if (!Syndromes(words, n, twoT, work.syndromes.data(), clean, stop)) return kRs929Timeout;
    if (clean) return 0;

    const int length = ErrataLocator(twoT, erasures, erasureCount, work);
    const int* lambda = work.locator.data();
    int degree = twoT + 1;
    while (degree > 0 && lambda[degree] == 0) --degree;
    // Leading zeros are stripped first; a locator whose degree differs from the length
    // Berlekamp-Massey reached is refused instead of searched.
    if (degree != length) return kRs929LocatorFailure;
    // Omega(x) = S(x) Lambda(x) mod x^2t, S(x) = S_1 + S_2 x + ...
    int* omega = work.evaluator.data();
    for (int i = 0; i < twoT; ++i) {
        int value = 0;
        for (int j = 0; j <= i && j <= degree; ++j) value = Add(value, Gf929Mul(work.syndromes[i - j], lambda[j]));
        omega[i] = value;
    }

    int roots = 0;
    int corrected = 0;
    for (int p = 0; p < n && roots < degree; ++p) {
        const int x = Gf929Power(-p);
        // Position p is in error when Gf929Power(-p) is a root of the locator; the search stops
        // once as many roots as the degree have been found.
        if (Evaluate(lambda, degree + 1, x) != 0) continue;
        ++roots;
        // Lambda'(x) = sum j lambda_j x^(j-1)
        int derivative = 0;
        for (int j = degree; j >= 1; --j) derivative = Add(Gf929Mul(derivative, x), Gf929Mul(j % kGf929Prime, lambda[j]));
        if (derivative == 0) return kRs929LocatorFailure;
        const int magnitude = Gf929Mul(Evaluate(omega, twoT, x), Gf929Inverse(derivative));
        // An erasure whose entered 0 was already right has magnitude 0 and is not counted as
        // corrected.
        if (magnitude != 0) {
            words[p] = Add(words[p], magnitude);
            ++corrected;
        }
    }
    if (roots != degree) return kRs929LocatorFailure;

    for (int i = 1; i <= ecCount; ++i) {
        // All ecCount syndromes are recomputed on the corrected words, so a result that is not a
        // codeword is rejected.
        if (Evaluate(words, n, Gf929Power(i)) != 0) return kRs929VerifyFailure;
    }
    return corrected;
}

}  // namespace symdec::pdf417
