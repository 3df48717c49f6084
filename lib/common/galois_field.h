// Galois-field arithmetic over GF(2^m) with primitive element alpha = 2.
//
// Two table layouts exist side by side:
//  * `GaloisField`: 16-bit tables built at run time (the Aztec fields).
//    exp[i] = alpha^i for i = 0 .. 2^m - 2; log[exp[i]] = i; log[0] = 0xFFFF.
//  * `ByteField`: 8-bit constant tables computed at compile time (Data Matrix,
//    QR Code, four-state code). Here log(1) is stored as the group order
//    (255 or 63) instead of 0 and exp has one more entry, exp[order] = 1.
// Both give the same field; only the indexing convention differs. The
// arithmetic below reduces exponents modulo the order, so it works with
// either convention.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace symdec {

inline constexpr uint16_t kNoLogarithm = 0xFFFF;

struct GaloisField {
    int bits = 0;   // m
    int order = 0;  // 2^m - 1, the size of the multiplicative group
    bool built = false;
    std::array<uint16_t, 4095> exp{};
    std::array<uint16_t, 4096> log{};

    uint16_t Exp(int i) const { return exp[static_cast<std::size_t>(i)]; }
    int Log(uint16_t v) const { return log[v]; }
};

// Fills `field` for GF(2^bits) from `polynomial` (top bit included, e.g.
// 0x43 for x^6 + x + 1). Does nothing when the field is already built.
void BuildFieldTables(GaloisField& field, int bits, unsigned polynomial);

// The five Aztec fields (bits 4, 6, 8, 10, 12), built once when the library
// is loaded. Any other bit count is a programming error.
const GaloisField& AztecField(int bits);

// Constant 8-bit field tables with log(1) stored as the group order.
template <int Bits>
struct ByteField {
    static constexpr int bits = Bits;
    static constexpr int order = (1 << Bits) - 1;
    std::array<uint8_t, order + 1> exp{};
    std::array<uint8_t, order + 1> log{};

    constexpr uint16_t Exp(int i) const { return exp[static_cast<std::size_t>(i)]; }
    constexpr int Log(uint16_t v) const { return log[v]; }
};

template <int Bits>
constexpr ByteField<Bits> MakeByteField(unsigned polynomial) {
    ByteField<Bits> field;
    unsigned value = 1;
    for (int i = 0; i < field.order; ++i) {
        field.exp[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
        field.log[value] = static_cast<uint8_t>(i == 0 ? field.order : i);
        value <<= 1;
        if (value & (1u << Bits)) value ^= polynomial;
    }
    field.exp[static_cast<std::size_t>(field.order)] = 1;
    field.log[0] = 0;  // never used: zero has no logarithm
    return field;
}

// Data Matrix ECC 200: GF(256) / x^8 + x^5 + x^3 + x^2 + 1.
inline constexpr ByteField<8> kDataMatrixField = MakeByteField<8>(0x12D);
// QR Code and Micro QR: GF(256) / x^8 + x^4 + x^3 + x^2 + 1.
inline constexpr ByteField<8> kQrField = MakeByteField<8>(0x11D);
// Four-state code: GF(64) / x^6 + x + 1.
inline constexpr ByteField<6> kFourStateField = MakeByteField<6>(0x43);

// Field operations with the zero rules made explicit; `Field` is either
// table layout.
template <class Field>
constexpr uint16_t GfMul(const Field& f, uint16_t a, uint16_t b) {
    if (a == 0 || b == 0) return 0;
    if (a == 1) return b;
    if (b == 1) return a;
    return f.Exp((f.Log(a) + f.Log(b)) % f.order);
}

// b must not be 0.
template <class Field>
constexpr uint16_t GfDiv(const Field& f, uint16_t a, uint16_t b) {
    if (a == 0) return 0;
    if (b == 1) return a;
    return f.Exp(((f.Log(a) - f.Log(b)) % f.order + f.order) % f.order);
}

// alpha^i for any integer i.
template <class Field>
constexpr uint16_t GfPow(const Field& f, int i) {
    return f.Exp((i % f.order + f.order) % f.order);
}

}  // namespace symdec
