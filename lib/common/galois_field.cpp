/*
 * Builds the exponent and logarithm tables of GF(2^m) by repeated doubling modulo the field
 * polynomial. The five Aztec fields live in one lazily constructed static, forced at load time, so
 * AztecField only selects a table.
 */
#include "common/galois_field.h"

#include <cstdlib>

namespace symdec {

void BuildFieldTables(GaloisField& field, int bits, unsigned polynomial) {
    if (field.built) return;
    const unsigned size = 1u << bits;
    const unsigned reduction = size ^ polynomial;  // the polynomial without its top bit
    const unsigned highBit = size >> 1;
    field.bits = bits;
    field.order = static_cast<int>(size) - 1;
    for (int i = 0; i < bits; ++i) {
        field.exp[static_cast<size_t>(i)] = static_cast<uint16_t>(1u << i);
        field.log[1u << i] = static_cast<uint16_t>(i);
    }
    // alpha^bits is the polynomial without its top bit: bits 6 with 0x43 gives 0x43 ^ 0x40 = 0x03.
    field.exp[static_cast<size_t>(bits)] = static_cast<uint16_t>(reduction);
    field.log[reduction] = static_cast<uint16_t>(bits);
    // Fills the powers up to exp[size - 2]; exp[size - 1] would be 1 again.
    for (unsigned i = static_cast<unsigned>(bits) + 1; i + 1 < size; ++i) {
        const unsigned v = field.exp[i - 1];
        // A value with the top bit set overflows into x^bits when doubled, and that term is
        // replaced by the reduction bits.
        const unsigned next = v >= highBit ? ((v ^ highBit) << 1) ^ reduction : v << 1;
        field.exp[i] = static_cast<uint16_t>(next);
        field.log[next] = static_cast<uint16_t>(i);
    }
    field.log[0] = kNoLogarithm;
    field.built = true;
}

namespace {

struct AztecFields {
    GaloisField gf16, gf64, gf256, gf1024, gf4096;
    AztecFields() {
        BuildFieldTables(gf16, 4, 0x13);
        BuildFieldTables(gf64, 6, 0x43);
        BuildFieldTables(gf256, 8, 0x12D);
        BuildFieldTables(gf1024, 10, 0x409);
        BuildFieldTables(gf4096, 12, 0x1069);
    }
};

// Function-local static: thread-safe, built exactly once.
const AztecFields& Fields() {
    static const AztecFields fields;
    return fields;
}

// Builds the tables while the library loads, before any export can run.
[[maybe_unused]] const AztecFields& kBuiltAtLoad = Fields();

}  // namespace

const GaloisField& AztecField(int bits) {
    const AztecFields& f = Fields();
    switch (bits) {
        case 4: return f.gf16;
        case 6: return f.gf64;
        case 8: return f.gf256;
        case 10: return f.gf1024;
        case 12: return f.gf4096;
        // Any other width aborts instead of returning a table.
        default: std::abort();
    }
}

}  // namespace symdec
