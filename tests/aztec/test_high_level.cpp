// Bit reader and high-level decoding on hand-built bit streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aztec/bit_reader.h"
#include "aztec/high_level_decoder.h"

namespace aztest {
namespace {

using namespace symdec::aztec;

// A bit stream packed into m-bit codewords the way an encoder stuffs them:
// a word whose first m - 1 bits are equal gets the complement as last bit.
class Stream {
public:
    Stream& Put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
        return *this;
    }

    std::vector<uint16_t> Words(int m) const {
        std::vector<uint16_t> words;
        size_t i = 0;
        while (i < bits_.size()) {
            unsigned w = 0;
            int taken = 0;
            for (; taken < m - 1; ++taken) w = (w << 1) | (i < bits_.size() ? bits_[i++] : 1);
            const unsigned lead = w;
            if (lead == 0) w = (w << 1) | 1;
            else if (lead == (1u << (m - 1)) - 1) w <<= 1;
            else w = (w << 1) | (i < bits_.size() ? bits_[i++] : 1);
            words.push_back(static_cast<uint16_t>(w));
        }
        return words;
    }

private:
    std::vector<int> bits_;
};

std::string Decode(const std::vector<uint16_t>& words, int m, int dataBits) {
    AztecBitReader reader;
    reader.Reset(words.data(), m, dataBits);
    TextBuffer text;
    EXPECT_TRUE(DecodeHighLevel(reader, text));
    return {text.data(), text.size()};
}

std::string Decode(const Stream& s, int m = 6) {
    const auto words = s.Words(m);
    return Decode(words, m, static_cast<int>(words.size()) * m);
}

TEST(AztecBitReader, SkipsStuffedBitsAndReadsOnesPastTheEnd) {
    const std::vector<uint16_t> words = {0b000001, 0b111110, 0b101010};
    AztecBitReader reader;
    reader.Reset(words.data(), 6, 18);
    EXPECT_EQ(reader.ReadBits(5), 0u);      // the stuffed 1 is skipped
    EXPECT_EQ(reader.ReadBits(5), 0b11111u);
    EXPECT_EQ(reader.Consumed(), 11);  // word 1's stuffed bit is skipped on the next read
    EXPECT_EQ(reader.ReadBits(6), 0b101010u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadBits(4), 0b1111u);
    EXPECT_EQ(reader.Consumed(), 18);
}

TEST(AztecHighLevel, EdgeCases) {
    struct Case {
        const char* name;
        Stream stream;
        std::string expected;
    };
    const Case cases[] = {
        // A, then 1-bit padding completing to Binary Shift with no bytes.
        {"padding", Stream().Put(2, 5).Put(0x7, 3), "A"},
        // Binary Shift, length 0 and an 11-bit 0: 31 bytes.
        {"binary_31", [] {
             Stream s;
             s.Put(31, 5).Put(0, 5).Put(0, 11);
             for (int i = 0; i < 31; ++i) s.Put(0x41 + i % 26, 8);
             return s.Put(3, 5);  // B, back in Upper
         }(),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEB"},
        // Punct Shift, FLG(0) -> GS, then Upper again.
        {"flg0", Stream().Put(0, 5).Put(0, 5).Put(0, 3).Put(2, 5), "\x1d" "A"},
        // FLG(3) consumes three digits (ECI 123) and outputs nothing.
        {"eci", Stream().Put(0, 5).Put(0, 5).Put(3, 3).Put(3, 4).Put(4, 4).Put(5, 4).Put(4, 5), "C"},
        // Mixed, Punct latch: stays in Punct until UL.
        {"punct_latch", Stream().Put(29, 5).Put(30, 5).Put(6, 5).Put(3, 5).Put(2, 5).Put(31, 5).Put(2, 5),
         "!. \r\nA"},
        // Digit, Upper Shift, back to Digit.
        {"digit_upper_shift", Stream().Put(30, 5).Put(3, 4).Put(15, 4).Put(27, 5).Put(4, 4), "1Z2"},
        // Lower, Upper Shift, back to Lower.
        {"lower_upper_shift", Stream().Put(28, 5).Put(2, 5).Put(28, 5).Put(3, 5).Put(4, 5), "aBc"},
        // Punct Shift from Digit reads a 5-bit Punct code.
        {"digit_punct_shift", Stream().Put(30, 5).Put(2, 4).Put(0, 4).Put(2, 5).Put(3, 4), "0\r\n1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.stream), c.expected);
    }
}

TEST(AztecHighLevel, PaddingAfterTheLastCodeGivesNoByte) {
    // "AAA}" ends one bit into its last 12-bit word; the eleven 1-bits of
    // padding read as Binary Shift, length 31 and one bit of a byte.
    const Stream s = Stream().Put(2, 5).Put(2, 5).Put(2, 5).Put(0, 5).Put(30, 5);
    EXPECT_EQ(Decode(s, 12), "AAA}");
}

TEST(AztecHighLevel, CodeCutShortIsCompletedWithOnes) {
    // Upper "Z" (27 = 11011) cut to its first four bits: 1101 + 1 = 27.
    const std::vector<uint16_t> words = {0b110110};
    EXPECT_EQ(Decode(words, 6, 4), "Z");
}

TEST(AztecHighLevel, TextGrowthFailureIsReported) {
    Stream s;
    s.Put(31, 5).Put(0, 5).Put(100, 11);
    for (int i = 0; i < 131; ++i) s.Put('x', 8);
    const auto words = s.Words(8);
    AztecBitReader reader;
    reader.Reset(words.data(), 8, static_cast<int>(words.size()) * 8);
    static int calls;
    calls = 0;
    TextBuffer text([](void* p, size_t n) { return ++calls > 2 ? nullptr : std::realloc(p, n); });
    EXPECT_FALSE(DecodeHighLevel(reader, text));
    EXPECT_EQ(text.size(), 127u);  // 64 and 128 bytes were granted, 192 refused
}

}  // namespace
}  // namespace aztest
