// Hand-built bit streams: modes, modifiers, escapes and limits.
#include <gtest/gtest.h>

#include "qr/bit_stream.h"
#include "qr/matrix_decoding.h"
#include "qr/test_encoder.h"
#include "qr/version_tables.h"

namespace {

using namespace symdec::qr;
using qrtest::BitStream;

class BitStreamTest : public testing::Test {
protected:
    // Decodes the stream as the data words of a QR Code version (the largest
    // level-L capacity by default) or of a Micro QR version and level.
    int Decode(const BitStream& stream, int version = 40) {
        ws_->micro = false;
        ws_->version = version;
        return Run(stream, QrBlockLayout(version, kLevelL).DataWords(), 0);
    }
    int DecodeMicro(const BitStream& stream, int version, int level) {
        ws_->micro = true;
        ws_->version = version;
        ws_->levelIndex = level;
        return Run(stream, MicroBlockLayout(version, level).DataWords(), MicroDataBits(version, level));
    }
    std::u16string Text() const { return qrtest::TextOf(*ws_); }

    std::unique_ptr<QrWorkspace> ws_ = qrtest::NewWorkspace();

private:
    int Run(const BitStream& stream, int words, int microBits) {
        std::vector<uint8_t> data = stream.Words(words);
        std::copy(data.begin(), data.end(), ws_->dataWords.begin());
        ws_->dataWordCount = words;
        ws_->dataBits = microBits ? microBits : 8 * words;
        return DecodeBitStream(*ws_);
    }
};

TEST_F(BitStreamTest, Fnc1PositionsAndEciSetTheModifier) {
    struct Case {
        BitStream stream;
        std::u16string text;
    };
    const Case cases[] = {
        // FNC1 in second position consumes its application indicator.
        {BitStream().Put(9, 4).Put(37, 8).Alphanumeric("AB", 9).Put(0, 4), u"]Q5AB"},
        // FNC1 in first position, then ECI: 3, then 4.
        {BitStream().Put(5, 4).Put(7, 4).Put(3, 8).Alphanumeric("A", 9), u"]Q4\\000003A"},
        // ECI then FNC1 in second position: 2, then 6.
        {BitStream().Put(7, 4).Put(3, 8).Put(9, 4).Put(0x41, 8).Numeric("12", 10), u"]Q6\\00000312"},
        // Three-byte designator, written modulo 1,000,000.
        {BitStream().Put(7, 4).Put(0x6u << 21 | 1234567u, 24).Numeric("9", 10), u"]Q2\\2345679"},
        // A two-byte designator 10 000001 00000000 is 256; 1110 also starts ECI.
        {BitStream().Put(0xE, 4).Put(0x8100, 16).Numeric("1", 10), u"]Q2\\0002561"},
        // With FNC1 in first position "%%" stands for "%" and a single '%' for
        // the field separator GS; the count is unchanged.
        {BitStream().Put(5, 4).Alphanumeric("A%%B%C%%%", 9), u"]Q3A%B\x1D" u"C%\x1D"},
        // Without FNC1 in first position '%' is itself.
        {BitStream().Alphanumeric("A%%B%", 9), u"]Q1A%%B%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.stream, 1), 0);
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(BitStreamTest, DoubledBackslashUnderEciOnly) {
    const std::vector<uint8_t> doubled = {0x5C, 0x5C, 0x41};
    ASSERT_EQ(Decode(BitStream().Bytes(doubled, 16)), 0);
    EXPECT_EQ(Text(), u"]Q1\\\\A");
    ASSERT_EQ(Decode(BitStream().Put(7, 4).Put(26, 8).Bytes(doubled, 16)), 0);
    EXPECT_EQ(Text(), u"]Q2\\000026\\A");
    // A single backslash ends the escaping for the rest of the symbol.
    ASSERT_EQ(Decode(BitStream().Put(7, 4).Put(26, 8).Bytes({0x5C, 0x41}, 16).Bytes(doubled, 16)), 0);
    EXPECT_EQ(Text(), u"]Q2\\000026\\A\\\\A");
    // So does a backslash at the end of a segment; 1111 clears ECI as well.
    ASSERT_EQ(Decode(BitStream().Put(7, 4).Put(26, 8).Bytes({0x41, 0x5C}, 16).Bytes(doubled, 16)), 0);
    EXPECT_EQ(Text(), u"]Q2\\000026A\\\\\\A");
    ASSERT_EQ(Decode(BitStream().Put(7, 4).Put(26, 8).Put(0xF, 4).Bytes(doubled, 16)), 0);
    EXPECT_EQ(Text(), u"]Q2\\000026\\\\A");
}

TEST_F(BitStreamTest, KanjiEdgeCodes) {
    auto kanji = [](std::initializer_list<unsigned> values) {
        BitStream s;
        s.Put(8, 4).Put(static_cast<unsigned>(values.size()), 12);
        for (unsigned v : values) s.Put(v, 13);
        return s;
    };
    // 0x8140 ideographic space, 0x815F backslash (JIS X 0208), 0x817F
    // unassigned, 0x9FFC last of the first range, 0xE040 first of the second,
    // 0xEAA4 last; the value after 0x9FFC (w = 0x1EBD) moves to the second
    // range, to the unassigned 0xDFFD.
    ASSERT_EQ(Decode(kanji({0x0000, 0x001F, 0x003F, 5948, 5952, 7972, 5949}), 40), 0);
    EXPECT_EQ(Text(), u"]Q1\u3000\u005C\uFFFD\u6ECC\u6F3E\u7199\uFFFD");
}

TEST_F(BitStreamTest, NumericDigitsAreWrittenAsComputed) {
    // 1023 in a three-digit group, 127 in a pair, 15 as a single digit.
    ASSERT_EQ(Decode(BitStream().Put(1, 4).Put(5, 14).Put(1023, 10).Put(127, 7).Put(1, 4).Put(1, 14).Put(15, 4)), 0);
    EXPECT_EQ(Text(), u"]Q1:23<7?");
}

TEST_F(BitStreamTest, MalformedStreamsFail) {
    struct Case {
        BitStream stream;
        int version;
        int code;
    };
    const Case cases[] = {
        {BitStream().Put(3, 4).Put(0, 16).Numeric("1", 10), 1, 10},  // Structured Append
        {BitStream().Put(6, 4), 1, 5},                                 // no such mode
        {BitStream().Put(4, 4).Put(20, 8), 1, 5},                      // bytes past the stream
        {BitStream().Put(2, 4).Put(1, 9).Put(45, 6), 1, 5},            // no 46th character
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.stream, c.version), c.code);
    // A count field and an ECI designator that run past the stream: version
    // 1-L holds 152 bits.
    BitStream filler;
    for (int i = 0; i < 36; ++i) filler.Put(0xF, 4);
    EXPECT_EQ(Decode(BitStream(filler).Put(0xF, 4).Put(1, 4).Put(0, 10), 1), 5);
    EXPECT_EQ(Decode(BitStream(filler).Put(7, 4).Put(0, 4), 1), 5);
}

TEST_F(BitStreamTest, SegmentLimit) {
    BitStream stream;
    for (int i = 0; i < kMaxSegments - 1; ++i) stream.Put(0xF, 4);
    EXPECT_EQ(Decode(BitStream(stream).Numeric("7", 14)), 0);
    EXPECT_EQ(Text(), u"]Q17");
    EXPECT_EQ(Decode(BitStream(stream).Put(0xF, 4).Numeric("7", 14)), 5);
}

TEST_F(BitStreamTest, TextLimitCoversSegmentsAndEscapes) {
    // 3 identifier units + 7084 digits = 7087 units, the most a text holds.
    EXPECT_EQ(Decode(BitStream().Numeric(std::string(7084, '5'), 14)), 0);
    EXPECT_EQ(ws_->textLength, 7087);
    EXPECT_EQ(Decode(BitStream().Numeric(std::string(7085, '5'), 14)), 5);
    // An escape that would reach the limit fails as well.
    EXPECT_EQ(Decode(BitStream().Numeric(std::string(7077, '5'), 14).Put(7, 4).Put(3, 8)), 0);
    EXPECT_EQ(Decode(BitStream().Numeric(std::string(7078, '5'), 14).Put(7, 4).Put(3, 8)), 5);
}

TEST_F(BitStreamTest, MicroQrFieldWidthsAndTerminators) {
    // M1: no mode indicator, 3-bit count, 3-bit terminator, 20 data bits.
    ASSERT_EQ(DecodeMicro(BitStream().Put(5, 3).Put(123, 10).Put(45, 7), 1, 0), 0);
    EXPECT_EQ(Text(), u"]Q112345");
    // M2-L: 1-bit mode, alphanumeric count of 3 bits, terminator of 5.
    ASSERT_EQ(DecodeMicro(BitStream().Put(1, 1).Put(2, 3).Put(10 * 45 + 11, 11).Put(0, 5).Put(1, 1), 2, 0), 0);
    EXPECT_EQ(Text(), u"]Q1AB");
    // M3-M: byte mode 2, count of 4 bits.
    ASSERT_EQ(DecodeMicro(BitStream().Put(2, 2).Put(2, 4).Put('h', 8).Put('i', 8), 3, 1), 0);
    EXPECT_EQ(Text(), u"]Q1hi");
    // M4: mode values above 3 name no mode; the symbol fails with 5.
    for (unsigned mode = 4; mode < 8; ++mode) EXPECT_EQ(DecodeMicro(BitStream().Put(mode, 3).Put(1, 6), 4, 0), 5);
}

TEST_F(BitStreamTest, SymbolWithoutData) {
    ASSERT_EQ(Decode(BitStream().Put(0, 4), 1), 0);
    EXPECT_EQ(Text(), u"]Q1");
    ASSERT_EQ(DecodeMicro(BitStream(), 1, 0), 0);
    EXPECT_EQ(Text(), u"]Q1");
}

TEST_F(BitStreamTest, HandBuiltSymbolsDecodeThroughTheMatrixPath) {
    const BitStream stream = BitStream().Put(5, 4).Put(7, 4).Put(26, 8).Bytes({'G', 'S', 0x5C, 0x5C}, 8);
    auto ws = qrtest::NewWorkspace();
    ASSERT_EQ(qrtest::DecodeQrMatrix(*ws, qrtest::BuildQrSymbol(3, kLevelQ, 6, stream.Words(34))), 0);
    EXPECT_EQ(qrtest::TextOf(*ws), u"]Q4\\000026GS\\");
    ASSERT_EQ(qrtest::DecodeMicroMatrix(*ws, qrtest::BuildMicroSymbol(3, kLevelL, 2, BitStream().Put(0, 2).Put(3, 5).Put(999, 10).Words(11))), 0);
    EXPECT_EQ(qrtest::TextOf(*ws), u"]Q1999");
}

}  // namespace
