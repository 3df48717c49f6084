/*
 * Runs the Data Matrix, QR Code, four-state and Aztec Reed–Solomon block decoders through one
 * table of shapes, with encoders from the test support. Each block is encoded in reading order,
 * optionally damaged, reversed into the layout the decoders take, decoded in place, then reversed
 * back for comparison. Clean blocks must come back unchanged, up to r / 2 damaged words must be
 * repaired exactly, and one more must be either rejected or turned into some other valid codeword.
 * Further tests cover an odd check count, a block with one check word, impossible shapes and the
 * QR generator polynomials.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "common/reed_solomon.h"
#include "support/reed_solomon_encoder.h"

namespace {

using symtest::Reversed;

// k data words followed by r check words in reading order.
struct Shape {
    int k;
    int r;
};

// A block decoder under test, on the reversed layout; words are held as
// uint16_t whatever the field's word size.
struct Code {
    const char* name;
    int bits;
    std::vector<Shape> shapes;
    // Returns the whole block in reading order: the k data words followed by r check words.
    std::vector<uint16_t> (*encode)(const std::vector<uint16_t>& data, int r, int bits);
    // Decodes the reversed block in place and returns the number of words corrected or
    // kRsUncorrectable.
    int (*decode)(std::vector<uint16_t>& reversed, int k, int r, int bits);
};

// Each word is converted to Word; for the byte fields every word is below 256, so nothing is lost.
template <class Word>
std::vector<Word> Narrow(const std::vector<uint16_t>& v) {
    return {v.begin(), v.end()};
}

// Adapts a byte decoder to the uint16_t table: it copies the words into bytes, decodes them, and
// copies the bytes back. It also checks that the returned count matches the count written through
// the out parameter.
template <int (*Decode)(int, int, uint8_t*, int*)>
int DecodeBytes(std::vector<uint16_t>& reversed, int k, int r, int) {
    auto bytes = Narrow<uint8_t>(reversed);
    int corrected = 0;
    const int result = Decode(k, r, bytes.data(), &corrected);
    EXPECT_EQ(result, corrected);
    reversed.assign(bytes.begin(), bytes.end());
    return result;
}

// The Aztec decoder works on uint16_t words directly, so the block is decoded in place with a
// fresh workspace and the field chosen by `bits`.
int DecodeAztec(std::vector<uint16_t>& reversed, int k, int r, int bits) {
    auto work = std::make_unique<symdec::RsWorkspace>();
    int corrected = 0;
    const int result = symdec::RsDecode(symdec::AztecField(bits), k, r, reversed.data(), *work, &corrected);
    EXPECT_EQ(result, corrected);
    return result;
}

template <std::vector<uint8_t> (*Encode)(const std::vector<uint8_t>&, int)>
std::vector<uint16_t> EncodeBytes(const std::vector<uint16_t>& data, int r, int) {
    const auto block = Encode(Narrow<uint8_t>(data), r);
    return {block.begin(), block.end()};
}

std::vector<uint16_t> EncodeAztec(const std::vector<uint16_t>& data, int r, int bits) {
    return symtest::RsEncodeAztec(bits, data, r);
}

// Block shapes the decoders meet: Data Matrix blocks, QR Code and Micro QR
// blocks, the Aztec mode messages and data fields, the four-state code.
std::vector<Code> Codes() {
    // Besides common sizes, the shapes include extremes, such as an Aztec10 block with a single
    // data word and an Aztec12 block of 1664 words.
    return {
        {"DataMatrix", 8, {{3, 5}, {5, 7}, {8, 10}, {12, 12}, {18, 14}, {22, 18}, {30, 20}, {36, 24}, {44, 28},
                           {62, 36}, {86, 42}, {114, 48}, {144, 56}, {174, 68}, {175, 68}, {156, 62}, {155, 62}},
         EncodeBytes<symtest::RsEncodeDataMatrix>, DecodeBytes<symdec::RsDecodeDataMatrix>},
        {"QrCode", 8, {{19, 7}, {16, 10}, {13, 13}, {9, 17}, {34, 10}, {15, 26}, {116, 30}, {118, 28}, {45, 15},
                       {3, 2}, {5, 5}, {6, 6}, {11, 6}, {9, 8}, {16, 8}, {14, 10}, {10, 14}, {43, 24}, {24, 16}},
         EncodeBytes<symtest::RsEncodeQr>, DecodeBytes<symdec::RsDecodeQr>},
        {"FourState", 6, {{10, 12}, {8, 4}, {14, 6}},
         EncodeBytes<symtest::RsEncodeFourState>, DecodeBytes<symdec::RsDecodeFourState>},
        {"AztecMode", 4, {{2, 5}, {4, 6}}, EncodeAztec, DecodeAztec},
        {"Aztec6", 6, {{9, 8}, {25, 15}, {40, 23}}, EncodeAztec, DecodeAztec},
        {"Aztec8", 8, {{60, 24}, {120, 100}}, EncodeAztec, DecodeAztec},
        {"Aztec10", 10, {{600, 300}, {1, 12}}, EncodeAztec, DecodeAztec},
        {"Aztec12", 12, {{1000, 664}, {50, 9}}, EncodeAztec, DecodeAztec},
    };
}

std::vector<uint16_t> RandomData(std::mt19937& rng, int k, int bits) {
    // Data words are uniform over the whole word range, 0 to 2^bits - 1, so the top bit of each
    // field is exercised.
    std::uniform_int_distribution<int> word(0, (1 << bits) - 1);
    std::vector<uint16_t> data(static_cast<size_t>(k));
    for (auto& w : data) w = static_cast<uint16_t>(word(rng));
    return data;
}

// Flips `count` distinct words (reading-order positions), always including
// the first and the last word when count allows.
std::vector<uint16_t> Damage(std::vector<uint16_t> block, int count, int bits, std::mt19937& rng) {
    std::vector<int> positions(block.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i);
    // Only the interior positions are shuffled, so position 0 stays first; the swap then brings
    // the last position to index 1. For example, with 7 words and count 3, the words hit are 0, 6
    // and one random interior word.
    std::shuffle(positions.begin() + 1, positions.end() - 1, rng);
    if (count >= 2) std::swap(positions[1], positions.back());
    // The XOR mask is never 0, so every chosen word really changes.
    std::uniform_int_distribution<int> flip(1, (1 << bits) - 1);
    for (int i = 0; i < count; ++i) block[static_cast<size_t>(positions[size_t(i)])] ^= static_cast<uint16_t>(flip(rng));
    return block;
}

TEST(ReedSolomon, CleanBlockIsLeftAlone) {
    std::mt19937 rng(1);
    for (const Code& code : Codes()) {
        for (Shape s : code.shapes) {
            SCOPED_TRACE(testing::Message() << code.name << " k=" << s.k << " r=" << s.r);
            const auto block = code.encode(RandomData(rng, s.k, code.bits), s.r, code.bits);
            auto reversed = Reversed(block);
            EXPECT_EQ(code.decode(reversed, s.k, s.r, code.bits), 0);
            EXPECT_EQ(Reversed(reversed), block);
        }
    }
}

TEST(ReedSolomon, CorrectsUpToHalfTheCheckWords) {
    std::mt19937 rng(2);
    for (const Code& code : Codes()) {
        for (Shape s : code.shapes) {
            SCOPED_TRACE(testing::Message() << code.name << " k=" << s.k << " r=" << s.r);
            // Integer halving: for r = 5, t is 2, which matches the odd-count test below.
            const int t = s.r / 2;
            for (int trial = 0; trial < 4; ++trial) {
                const auto block = code.encode(RandomData(rng, s.k, code.bits), s.r, code.bits);
                // Damage positions are chosen in reading order, so the first and last words of the
                // block are hit before it is reversed.
                auto reversed = Reversed(Damage(block, t, code.bits, rng));
                ASSERT_EQ(code.decode(reversed, s.k, s.r, code.bits), t);
                ASSERT_EQ(Reversed(reversed), block);
            }
        }
    }
}

TEST(ReedSolomon, OneErrorTooManyIsRejectedOrAnotherCodeword) {
    std::mt19937 rng(3);
    for (const Code& code : Codes()) {
        for (Shape s : code.shapes) {
            SCOPED_TRACE(testing::Message() << code.name << " k=" << s.k << " r=" << s.r);
            const int t = s.r / 2;
            const auto block = code.encode(RandomData(rng, s.k, code.bits), s.r, code.bits);
            auto reversed = Reversed(Damage(block, t + 1, code.bits, rng));
            const int result = code.decode(reversed, s.k, s.r, code.bits);
            // Rejection is one allowed outcome; when the decoder accepts instead, the checks below
            // apply.
            if (result == symdec::kRsUncorrectable) continue;
            // Accepted: it must be a valid codeword, not the original.
            const auto decoded = Reversed(reversed);
            // Re-encoding the first k decoded words must reproduce the decoded block, which shows
            // that it is a codeword. It cannot be the original, which lies t + 1 words away, more
            // than the decoder can correct.
            const std::vector<uint16_t> data(decoded.begin(), decoded.begin() + s.k);
            EXPECT_EQ(code.encode(data, s.r, code.bits), decoded);
            EXPECT_NE(decoded, block);
        }
    }
}

TEST(ReedSolomon, OddCheckCountUsesEvenSyndromeCount) {
    // Compact Aztec mode message: 5 check words correct 2 errors, not 3.
    std::mt19937 rng(4);
    // Two 4-bit data words and 5 check words make a 7-word block; index 6 below is its last word.
    const auto block = symtest::RsEncodeAztec(4, {0x3, 0xA}, 5);
    std::vector<uint16_t> twoErrors = block;
    twoErrors[0] ^= 0x5;
    twoErrors[6] ^= 0x9;
    auto reversed = Reversed(twoErrors);
    EXPECT_EQ(DecodeAztec(reversed, 2, 5, 4), 2);
    EXPECT_EQ(Reversed(reversed), block);
}

TEST(ReedSolomon, NoCheckWordsAcceptsTheBlock) {
    // With one check word, r / 2 is 0, so no error can be corrected. The decoder returns 0, sets
    // corrected to 0 and leaves the words as they are.
    std::vector<uint8_t> words{1, 2, 3};
    int corrected = -1;
    EXPECT_EQ(symdec::RsDecodeDataMatrix(2, 1, words.data(), &corrected), 0);
    EXPECT_EQ(corrected, 0);
    EXPECT_EQ(words, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ReedSolomon, RejectsImpossibleShapes) {
    std::vector<uint8_t> words(300, 1);
    // 290 + 10 = 300 words exceed the 255 that a block over a byte field can hold.
    EXPECT_EQ(symdec::RsDecodeDataMatrix(290, 10, words.data(), nullptr), symdec::kRsUncorrectable);
    // 41 words would fit, but 31 check words is a count that QrGeneratorPolynomial also refuses
    // below.
    EXPECT_EQ(symdec::RsDecodeQr(10, 31, words.data(), nullptr), symdec::kRsUncorrectable);
}

TEST(ReedSolomon, QrGeneratorPolynomials) {
    // g(x) for 7 check words, as in the QR Code standard's annex (exponents
    // 0, 87, 229, 146, 149, 238, 102, 21).
    const uint8_t* g = symdec::QrGeneratorPolynomial(7);
    ASSERT_NE(g, nullptr);
    const int expectedLogs[] = {0, 87, 229, 146, 149, 238, 102, 21};
    // Each coefficient g[i] is stored as a field element, so it is compared with alpha raised to
    // the listed exponent.
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(g[i], symdec::kQrField.exp[size_t(expectedLogs[i])]) << i;
    // Check counts with no generator, here 0 and 31, give a null pointer.
    EXPECT_EQ(symdec::QrGeneratorPolynomial(0), nullptr);
    EXPECT_EQ(symdec::QrGeneratorPolynomial(31), nullptr);
}

}  // namespace
