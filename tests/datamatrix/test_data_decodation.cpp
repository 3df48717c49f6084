// Data codewords -> text, for the cases reference encoders do not produce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datamatrix/data_decodation.h"

namespace symdec::dm {
namespace {

// The record is allocated on the heap rather than the stack. The returned string is built from the
// reported length, so embedded NUL or control bytes stay in it, and the symbology identifier such
// as "]d1" comes first.
std::string Decoded(const std::vector<uint8_t>& codewords, DecodedData* keep = nullptr) {
    auto out = std::make_unique<DecodedData>();
    DecodeDataCodewords(codewords.data(), static_cast<int>(codewords.size()), *out);
    // The decoder must leave a NUL just past the text, even when decoding stops early on an
    // invalid codeword.
    EXPECT_EQ(out->text[static_cast<size_t>(out->length)], '\0');
    // The whole record is copied so that a test can read the structured append and reader
    // programming fields after the call.
    if (keep != nullptr) *keep = *out;
    return {out->text.data(), static_cast<size_t>(out->length)};
}

// Base 256 codeword for `value` at 1-based symbol position `position`.
uint8_t Randomised(int value, int position) { return static_cast<uint8_t>((value + (149 * position) % 255 + 1) % 256); }

// Each case gives the expected text, identifier included. ASCII codewords are the character plus
// 1, and 130 + n encodes the digit pair n, so 130 + 7 gives "07".
struct Case {
    const char* name;
    std::vector<uint8_t> codewords;
    std::string text;
};

// The identifiers in these cases follow the data: ]d1 is plain, ]d2 is FNC1 first, ]d3 is FNC1
// second, ]d4 is an ECI, and ]d5 is an ECI after FNC1 first. Two-byte ECI 639: 639 - 127 = 512
// gives 512 / 254 + 128 = 130 and 512 % 254 + 1 = 5. Three-byte ECI 16383 gives 192, 1, 1.
TEST(DataDecodation, Cases) {
    const Case cases[] = {
        {"ascii and digit pairs", {'A' + 1, 'b' + 1, 130 + 7, 130 + 42}, "]d1Ab0742"},
        {"pad ends the text", {'A' + 1, 129, 'B' + 1}, "]d1A"},
        {"upper shift", {235, 'A' + 1}, std::string("]d1") + static_cast<char>(0xC1)},
        {"upper shift to an invalid codeword stops", {'A' + 1, 235, 200, 'B' + 1}, "]d1A"},
        {"upper shift at the end stops", {'A' + 1, 235}, "]d1A"},
        {"FNC1 first", {232, '0' + 1, '1' + 1, 232, 'X' + 1}, "]d201\x1dX"},
        {"FNC1 second", {'A' + 1, 232, 'B' + 1}, "]d3AB"},
        {"structured append then FNC1", {233, 0x12, 7, 9, 232, 'Z' + 1}, "]d2Z"},
        {"macro 05", {236, 'A' + 1}, "]d1[)>\x1e" "05\x1d" "A\x1e\x04"},
        {"macro 06", {237, 'A' + 1}, "]d1[)>\x1e" "06\x1d" "A\x1e\x04"},
        {"ECI 3", {241, 4, 'A' + 1}, "]d4\\000003A"},
        {"ECI after FNC1 first", {232, 241, 27, 'A' + 1}, "]d5\\000026A"},
        {"two-byte ECI", {241, 130, 5, 'A' + 1}, "]d4\\000639A"},
        {"three-byte ECI", {241, 192, 1, 1, 'A' + 1}, "]d4\\016383A"},
        {"ECI above 999999 stops", {'A' + 1, 241, 207, 254, 254, 'B' + 1}, "]d1A"},
        {"ECI 0 stops", {'A' + 1, 241, 0, 'B' + 1}, "]d1A"},
        {"ECI cut off by the end stops", {'A' + 1, 241, 192, 1}, "]d1A"},
        {"misplaced start codeword stops", {'A' + 1, 233, 'B' + 1}, "]d1A"},
        {"codeword 0 stops", {'A' + 1, 0, 'B' + 1}, "]d1A"},
        {"structured append cut off", {233, 0x12, 7}, "]d1"},
        // C40: 'A','B','C' = 14, 15, 16 -> 1600*14 + 40*15 + 16 + 1 = 23017.
        {"C40 triple", {230, 23017 / 256, 23017 % 256, 254, 'x' + 1}, "]d1ABCx"},
        {"C40 unlatch first consumes one codeword", {230, 254, 'x' + 1}, "]d1x"},
        {"C40 single codeword left is ASCII", {230, 'x' + 1}, "]d1x"},
        // Text shift 2 value 27 (FNC1) then shift 3 value 1 ('A'): 1600*1 + 40*27 + 2 + 1, then 1 then pad.
        {"Text shifts", {239, (1600 + 1080 + 3) / 256, (1600 + 1080 + 3) % 256, (1600 * 1 + 40 * 3 + 5 + 1) / 256,
                         (1600 * 1 + 40 * 3 + 5 + 1) % 256},
         "]d1\x1d" "A 1"},
        // C40 upper shift: shift 2 (1), 30 (upper shift), then 'A' (14) -> 0xC1.
        {"C40 upper shift", {230, (1600 + 40 * 30 + 14 + 1) / 256, (1600 + 40 * 30 + 14 + 1) % 256},
         std::string("]d1") + static_cast<char>(0xC1)},
        {"C40 pair above the value range stops", {230, 253, 255, 254}, "]d1"},
        // X12: CR, '*', '>' = 0, 1, 2 -> 40 + 2 + 1 = 43.
        {"X12 triple", {238, 0, 43}, "]d1\r*>"},
        // EDIFACT "ABC" + unlatch: 1, 2, 3, 31 -> 0x04 0x20 0xDF.
        {"EDIFACT unlatch in the fourth value", {240, 0x04, 0x20, 0xDF, 'z' + 1}, "]d1ABCz"},
        // 'A' then unlatch in value 2: 1, 31 -> 000001 011111 -> 0x05 0xF0 0x00; ASCII resumes after two.
        {"EDIFACT unlatch in the second value", {240, 0x05, 0xF0, 'q' + 1}, "]d1Aq"},
        {"EDIFACT with fewer than three left is ASCII", {240, 'q' + 1, 'r' + 1}, "]d1qr"},
        {"Base 256 with length", {231, Randomised(2, 2), Randomised('h', 3), Randomised('i', 4), 'j' + 1}, "]d1hij"},
        {"Base 256 to the end", {231, Randomised(0, 2), Randomised('h', 3), Randomised('i', 4)}, "]d1hi"},
        {"Base 256 length beyond the data", {231, Randomised(9, 2), Randomised('h', 3)}, "]d1h"},
        {"Base 256 two-byte length cut off", {231, Randomised(250, 2)}, "]d1"},
    };
    // Every case runs even after a failure, and the name is streamed so that the failing case is
    // identified.
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.codewords), c.text) << c.name;
}

// The second codeword holds the position minus 1 in its high nibble and 17 minus the count in its
// low nibble. So (2 << 4) | 12 reads as position 3 of 5, and the next two codewords are the file
// identifiers, taken as they are.
TEST(DataDecodation, StructuredAppendAndReaderProgrammingFields) {
    DecodedData data;
    EXPECT_EQ(Decoded({233, (2 << 4) | (17 - 5), 12, 34, 'A' + 1}, &data), "]d1A");
    EXPECT_EQ(data.saCount, 5);
    EXPECT_EQ(data.saPosition, 3);
    EXPECT_EQ(data.saFileId1, 12);
    EXPECT_EQ(data.saFileId2, 34);
    EXPECT_EQ(data.readerProgramming, 0);

    // The same record is reused. Codeword 234 sets reader programming, and the structured append
    // fields must go back to -1 because this decode has none.
    EXPECT_EQ(Decoded({234, 'A' + 1}, &data), "]d1A");
    EXPECT_EQ(data.readerProgramming, 1);
    EXPECT_EQ(data.saCount, -1);
    EXPECT_EQ(data.saPosition, -1);
}

// ECIs expand two codewords to seven bytes: a 1558-codeword symbol of them
// overflows the text buffer, which keeps what fits and stays terminated.
TEST(DataDecodation, FullTextBufferStopsDecoding) {
    // Each pair 241, 10 is ECI 9, which prints as the seven bytes "\000009". 779 pairs make 1558
    // codewords.
    std::vector<uint8_t> codewords;
    while (codewords.size() < 1558) {
        codewords.push_back(241);
        codewords.push_back(10);
    }
    DecodedData data;
    const std::string text = Decoded(codewords, &data);
    // The three-byte identifier, plus as many whole seven-byte ECI strings as fit before the byte
    // kept for the NUL. For a capacity of 1000 that is 3 + (996 / 7) * 7 = 3 + 994 = 997.
    EXPECT_EQ(data.length, 3 + (kSymbolTextCapacity - 1 - 3) / 7 * 7);
    // The text ends on a complete ECI string, never on part of one.
    EXPECT_EQ(text.substr(text.size() - 7), "\\000009");
}

}  // namespace
}  // namespace symdec::dm
