// Error-only Reed-Solomon block decoding (syndromes, Berlekamp-Massey, Chien
// search, Forney) over the fields of galois_field.h.
//
// A block of n = k + r words w_0 .. w_{n-1} in reading order (data words,
// then check words) is the polynomial w_0 x^{n-1} + ... + w_{n-1}. Every
// decoder here takes it REVERSED: words[p] holds the coefficient of x^p, so
// words[0] is the last check word. Corrections are applied in place.
//
// Each function returns the number of words it changed (0 for a clean
// block) or kRsUncorrectable; the same value is stored in *correctedCount
// when that pointer is not null. On failure the array may hold some applied
// corrections: callers discard it.
#pragma once

#include <array>
#include <cstdint>

#include "common/galois_field.h"

namespace symdec {

inline constexpr int kRsUncorrectable = -13;

// Largest block any caller decodes (the largest Aztec symbol has 1664 words).
inline constexpr int kMaxRsBlockWords = 1664;

// Work registers of one decode; callers that decode concurrently each own one.
struct RsWorkspace {
    std::array<uint16_t, kMaxRsBlockWords + 1> syndromes;
    std::array<uint16_t, kMaxRsBlockWords + 1> locator;
    std::array<uint16_t, kMaxRsBlockWords + 1> correction;
    std::array<uint16_t, kMaxRsBlockWords + 1> evaluator;
    std::array<uint16_t, kMaxRsBlockWords + 1> scratch;
    std::array<uint16_t, kMaxRsBlockWords + 1> errorIndex;
};

// Narrow-sense code (generator roots alpha^1 .. alpha^r) over a 16-bit field:
// the Aztec instances. The workspace needs no clearing between calls.
int RsDecode(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work,
             int* correctedCount);

// Narrow-sense code over the Data Matrix field; blocks of at most 255 words.
int RsDecodeDataMatrix(int dataCount, int checkCount, uint8_t* words, int* correctedCount);

// Narrow-sense code over the four-state code's GF(64); at most 63 words.
int RsDecodeFourState(int dataCount, int checkCount, uint8_t* words, int* correctedCount);

// QR Code variant: generator roots alpha^0 .. alpha^{r-1} over GF(256)/0x11D;
// a root whose evaluator or locator derivative is zero gets magnitude 0, and a
// block is accepted only when its remainder by the generator polynomial is 0.
// Blocks of at most 255 words, r in 1 .. kMaxQrCheckWords.
inline constexpr int kMaxQrCheckWords = 30;
int RsDecodeQr(int dataCount, int checkCount, uint8_t* words, int* correctedCount);

// Generator polynomial of the QR Code variant for r check words, highest
// degree first: r + 1 coefficients, the first being 1.
const uint8_t* QrGeneratorPolynomial(int checkCount);

}  // namespace symdec
