/*
 * Tests the format-information code and how a decode chooses between the two copies of it in a
 * symbol. The codeword tests cover all 32 data values with up to three flipped bits, and then with
 * four. The fixture builds a version 2 symbol at level 4 with mask 5, flips modules of either copy
 * through Copy1 and Copy2, and decodes the whole matrix. Flips add up within a test, and SetUp
 * builds a fresh symbol for the next one.
 */
#include <gtest/gtest.h>

#include "qr/format_information.h"
#include "qr/matrix_decoding.h"
#include "qr/version_tables.h"

namespace {

using namespace symdec::qr;

TEST(QrFormatInformation, CorrectsUpToThreeBitErrorsInEveryCodeword) {
    for (unsigned data = 0; data < 32; ++data) {
        const unsigned codeword = FormatCodeword(data);
        for (unsigned a = 0; a < 15; ++a) {
            // Offsets 4 and 9 modulo 15 keep the three positions distinct: a = 12 gives b = 1 and
            // c = 6.
            const unsigned b = (a + 4) % 15, c = (a + 9) % 15;
            const unsigned damaged[] = {codeword, codeword ^ 1u << a, codeword ^ (1u << a | 1u << b),
                                        codeword ^ (1u << a | 1u << b | 1u << c)};
            for (int errors = 0; errors <= 3; ++errors) {
                const FormatWord word = DecodeFormatBits(damaged[errors]);
                EXPECT_EQ(word.data, static_cast<int>(data));
                EXPECT_EQ(word.errors, errors);
            }
        }
    }
}

TEST(QrFormatInformation, FourErrorsAreNotTakenForTheSentWord) {
    for (unsigned data = 0; data < 32; ++data) {
        // 0x000F flips the four lowest bits, and the test only requires that a different data
        // value comes back.
        const FormatWord word = DecodeFormatBits(FormatCodeword(data) ^ 0x000Fu);
        EXPECT_NE(word.data, static_cast<int>(data));
    }
}

// Module positions of format bit i (least significant first) in each copy.
struct Position {
    int row, column;
};
Position Copy1(int i) {
    // Bits 0 to 5 run down column 8, bit 6 skips past row 6 to row 7, and bits 7 to 14 run left
    // along row 8 past column 6: bit 9 lands at column 5, bit 14 at column 0.
    if (i <= 5) return {i, 8};
    if (i == 6) return {7, 8};
    if (i == 7) return {8, 8};
    if (i == 8) return {8, 7};
    return {8, 14 - i};
}
// Bits 0 to 7 run left from the right edge along row 8, and bits 8 to 14 run down column 8 to the
// bottom edge: for size 25, bit 0 is at (8, 24) and bit 8 at (18, 8).
Position Copy2(int i, int size) { return i <= 7 ? Position{8, size - 1 - i} : Position{size - 15 + i, 8}; }

class FormatCopies : public testing::Test {
protected:
    void SetUp() override {
        symbol_ = qrtest::EncodeReference({.version = 2, .level = 4, .mask = 5, .data = "FORMAT"});
    }
    void Flip(bool copy1, std::initializer_list<int> bits) {
        for (int i : bits) {
            const Position p = copy1 ? Copy1(i) : Copy2(i, symbol_.size);
            symbol_.at(p.row, p.column) ^= 1;
        }
    }
    int Decode() { return qrtest::DecodeQrMatrix(*ws_, symbol_, {0, 0}); }

    qrtest::Matrix symbol_;
    std::unique_ptr<QrWorkspace> ws_ = qrtest::NewWorkspace();
};

TEST_F(FormatCopies, ErrorsInOneOrBothCopiesAreCorrected) {
    Flip(true, {0, 7, 14});
    ASSERT_EQ(Decode(), 0);
    EXPECT_EQ(ws_->formatErrors, (std::array<int, 2>{3, 0}));
    EXPECT_EQ(ws_->levelLetter, 'H');
    EXPECT_EQ(ws_->mask, 5);
    Flip(false, {1, 8});
    ASSERT_EQ(Decode(), 0);
    EXPECT_EQ(ws_->formatErrors, (std::array<int, 2>{3, 2}));
    EXPECT_EQ(qrtest::TextOf(*ws_), u"]Q1FORMAT");
}

TEST_F(FormatCopies, TheCopyWithFewerErrorsWinsAndCopy1OnATie) {
    // Copy 1 mangled beyond repair into another valid word for mask 2, copy 2
    // intact: copy 2 is used.
    const unsigned wrong = FormatCodeword(2u << 3 | 2u) ^ kQrFormatMask;
    const unsigned right = FormatCodeword(2u << 3 | 5u) ^ kQrFormatMask;
    std::initializer_list<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int i : all) {
        // Flipping each bit where the two stored words differ turns copy 1 into exactly the wrong
        // word, whose data differs from the right one only in the mask, 2 instead of 5.
        if ((wrong ^ right) >> i & 1u) Flip(true, {i});
    }
    Flip(true, {0});  // one error off the wrong word
    ASSERT_EQ(Decode(), 0);
    EXPECT_EQ(ws_->mask, 5);
    Flip(false, {3});  // now both copies have one error: copy 1 (the wrong mask) wins
    // The decode then removes the wrong mask from the data and is expected to fail.
    EXPECT_NE(Decode(), 0);
    EXPECT_EQ(ws_->mask, 2);
}

TEST_F(FormatCopies, BothCopiesUndecodableFailWithCode3) {
    // Four errors in each copy, one more than either copy can correct.
    Flip(true, {0, 3, 6, 9});
    Flip(false, {2, 5, 10, 13});
    EXPECT_EQ(Decode(), 3);
    EXPECT_EQ(ws_->levelLetter, '?');
    EXPECT_EQ(ws_->mask, -1);
}

}  // namespace
