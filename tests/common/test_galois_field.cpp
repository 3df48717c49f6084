/*
 * Checks the exponent and logarithm tables of the Aztec fields for each word size and of the fixed
 * byte and six-bit fields. Each table must hold every non-zero element once, with log undoing exp
 * and the basic multiply and divide identities holding. The tests also cover how the tables are
 * kept once built, where each field stores log(1), and a few known powers of the generator.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/galois_field.h"

namespace {

using symdec::GfDiv;
using symdec::GfMul;

// exp visits every non-zero element exactly once and log inverts it.
template <class Field>
void ExpectCompleteTables(const Field& f) {
    // Any repeat among the first `order` powers shows up as a failed insert, so the walk proves
    // the powers are distinct.
    std::set<int> seen;
    for (int i = 0; i < f.order; ++i) {
        const int v = f.Exp(i);
        ASSERT_NE(v, 0);
        ASSERT_TRUE(seen.insert(v).second) << "alpha^" << i << " repeats";
        // The modulo is needed because some fields store log(1) as the order instead of 0; for a
        // byte field that is 255, and 255 % 255 = 0 indexes exp[0] = 1.
        ASSERT_EQ(f.Exp(f.Log(static_cast<uint16_t>(v)) % f.order), v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), f.order);
    // Since order is 2^bits - 1, a from 1 to order covers every non-zero element of the field.
    for (int a = 1; a <= f.order; ++a) {
        const auto va = static_cast<uint16_t>(a);
        EXPECT_EQ(GfMul(f, va, 1), va);
        EXPECT_EQ(GfMul(f, 1, va), va);
        EXPECT_EQ(GfDiv(f, va, 1), va);
        EXPECT_EQ(GfMul(f, va, 0), 0);
        EXPECT_EQ(GfDiv(f, va, va), 1);
        // Dividing 1 by a and multiplying back by a must give 1, so each GfDiv result is a true
        // inverse.
        EXPECT_EQ(GfMul(f, GfDiv(f, 1, va), va), 1);
    }
}

TEST(GaloisField, AztecFieldsAreComplete) {
    for (int bits : {4, 6, 8, 10, 12}) {
        SCOPED_TRACE(bits);
        const symdec::GaloisField& f = symdec::AztecField(bits);
        EXPECT_TRUE(f.built);
        EXPECT_EQ(f.order, (1 << bits) - 1);
        // Zero has no logarithm, so its slot holds the kNoLogarithm marker rather than a power.
        EXPECT_EQ(f.log[0], symdec::kNoLogarithm);
        EXPECT_EQ(f.log[1], 0);
        ExpectCompleteTables(f);
    }
}

TEST(GaloisField, RebuildingABuiltFieldChangesNothing) {
    symdec::GaloisField f;
    symdec::BuildFieldTables(f, 6, 0x43);
    const auto exp = f.exp;
    // The built flag set by the first call makes this second call, with another polynomial, leave
    // the tables and the word size as they were.
    symdec::BuildFieldTables(f, 6, 0x13);  // ignored: already built
    EXPECT_EQ(f.exp, exp);
    EXPECT_EQ(f.bits, 6);
}

TEST(GaloisField, ByteFieldsStoreLogOfOneAsTheOrder) {
    // Here log(1) is 255 rather than 0, and the exp table repeats 1 at index 255, so exp[log(a)]
    // works for either convention.
    EXPECT_EQ(symdec::kDataMatrixField.log[1], 255);
    EXPECT_EQ(symdec::kDataMatrixField.exp[0], 1);
    EXPECT_EQ(symdec::kDataMatrixField.exp[255], 1);
    EXPECT_EQ(symdec::kFourStateField.log[1], 63);
    EXPECT_EQ(symdec::kFourStateField.exp[63], 1);
    ExpectCompleteTables(symdec::kDataMatrixField);
    ExpectCompleteTables(symdec::kQrField);
    ExpectCompleteTables(symdec::kFourStateField);
}

TEST(GaloisField, DataMatrixTablesMatchTheAztecField) {
    // Same polynomial 0x12D: only the log(1) convention differs.
    const symdec::GaloisField& aztec = symdec::AztecField(8);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(symdec::kDataMatrixField.exp[size_t(i)], aztec.exp[size_t(i)]);
    for (uint16_t a = 1; a < 256; a += 7)
        for (uint16_t b = 1; b < 256; b += 5) EXPECT_EQ(GfMul(symdec::kDataMatrixField, a, b), GfMul(aztec, a, b));
}

TEST(GaloisField, KnownPowers) {
    EXPECT_EQ(symdec::kQrField.exp[8], 0x1D);      // x^8 = x^4 + x^3 + x^2 + 1
    EXPECT_EQ(symdec::kDataMatrixField.exp[8], 0x2D);
    EXPECT_EQ(symdec::AztecField(4).exp[4], 0x3);  // x^4 = x + 1
    EXPECT_EQ(symdec::AztecField(12).exp[12], 0x069);
}

}  // namespace
