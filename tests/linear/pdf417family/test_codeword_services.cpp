/*
 * Tests the PDF417-family codeword services: base-900 to decimal conversion, interpretation of
 * codeword areas into bytes or bits by their compaction latches, and decoding of a bit-string data
 * field into text. Helpers build a DataArea in one of two ways: from codewords, with the length
 * descriptor at position 0, or from a string of bits. DataField runs DecodeDataField into a buffer
 * guarded by sentinel characters. Byte-level tests call InterpretComposite first, passing
 * codewords[0] as the length, and only then read the bytes or decode the field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "linear/pdf417family/codeword_services.h"

namespace {

using namespace symdec::pdf417family;

// Codewords 1 .. n of an area (position 0, the length descriptor, is n + 1).
std::unique_ptr<DataArea> AreaOf(const std::vector<int>& codewords) {
    auto area = std::make_unique<DataArea>();
    // The descriptor counts itself, so three data codewords give a descriptor of 4.
    area->codewords[0] = static_cast<int>(codewords.size()) + 1;
    for (size_t i = 0; i < codewords.size(); ++i) area->codewords[i + 1] = codewords[i];
    return area;
}

std::string BytesOf(const DataArea& area) {
    return {reinterpret_cast<const char*>(area.bytes.data()), static_cast<size_t>(area.byteLength)};
}

// A byte buffer from a string of '0' and '1' (other characters ignored).
std::unique_ptr<DataArea> BitsArea(const std::string& bits, bool linkage = true) {
    auto area = std::make_unique<DataArea>();
    area->linkageFlag = linkage;
    for (const char c : bits) {
        if (c != '0' && c != '1') continue;
        // A byte is cleared when its first bit is written, so the buffer needs no zeroing
        // beforehand. Bits fill each byte from the most significant end: the tenth bit (bitLength
        // 9) sets 0x40 of byte 1.
        if (area->bitLength % 8 == 0) area->bytes[area->bitLength / 8] = 0;
        if (c == '1') area->bytes[area->bitLength / 8] |= static_cast<uint8_t>(0x80 >> (area->bitLength % 8));
        ++area->bitLength;
    }
    // Rounds up, so 19 bits occupy 3 bytes.
    area->byteLength = (area->bitLength + 7) / 8;
    return area;
}

std::string DataField(DataArea& area, int capacity = 200, bool* fitted = nullptr) {
    // The cells past the capacity hold '#' as a guard, and the check below inspects the first of
    // them to catch an overrun.
    std::vector<char> text(static_cast<size_t>(capacity) + 8, '#');
    TextOutput output{text.data(), capacity};
    const bool ok = DecodeDataField(area, output);
    if (fitted) *fitted = ok;
    EXPECT_EQ(text[static_cast<size_t>(capacity)], '#') << "wrote past the capacity";
    // Only output.length characters are taken, so the result does not depend on a terminator.
    return {text.data(), static_cast<size_t>(output.length)};
}

// Base-900 codewords of a decimal number (most significant first).
std::vector<int> Base900(std::string decimal) {
    std::vector<int> result;
    // Long division of a decimal string by 900. Each pass prepends its remainder as the next more
    // significant codeword. For example, "901" gives quotient "1" with remainder 1, then remainder
    // 1 again, so the result is {1, 1}; "0" gives an empty vector.
    while (decimal != "0" && !decimal.empty()) {
        std::string quotient;
        int remainder = 0;
        for (const char c : decimal) {
            remainder = remainder * 10 + (c - '0');
            // Leading zeros of the quotient are never written, so the quotient eventually becomes
            // empty and the loop reaches "0".
            if (!quotient.empty() || remainder / 900 > 0) quotient += static_cast<char>('0' + remainder / 900);
            remainder %= 900;
        }
        result.insert(result.begin(), remainder);
        decimal = quotient.empty() ? "0" : quotient;
    }
    return result;
}

TEST(Base900ToDecimal, ConvertsUpToFifteenCodewords) {
    struct Case {
        std::vector<int32_t> codewords;
        std::string digits;  // most significant first; empty for -1
    };
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "22876792454961" + std::string(28, '0')},  // 900^14
        {{12}, "12"},
        {{1, 0}, "900"},
        {{0}, ""},
        {{7}, ""},  // no digit above the units
        {{}, ""},
    };
    for (const Case& c : cases) {
        uint8_t digits[kBase900Digits];
        const int count = Base900ToDecimal(c.codewords.data(), static_cast<int>(c.codewords.size()), digits);
        // An empty expected string stands for a reported count of -1. Here that covers the single
        // codewords 0 and 7 and the empty list.
        if (c.digits.empty()) {
            EXPECT_EQ(count, -1);
            continue;
        }
        ASSERT_EQ(count, static_cast<int>(c.digits.size()));
        std::string text;
        // Digits come back least significant first, so reading from count - 1 down to 0 gives the
        // usual written order.
        for (int i = count - 1; i >= 0; --i) text += static_cast<char>('0' + digits[i]);
        EXPECT_EQ(text, c.digits);
    }
}

// The compaction runs through the composite interpretation (Text first).
TEST(CompactionModes, InterpretAsSpecifiedByTheirLatches) {
    const std::string digits44 = "12345678901234567890123456789012345678901234";
    std::vector<int> numeric{902};
    // The number "1" followed by 44 digits lies between 900^14 and 900^15, so it takes exactly
    // fifteen codewords. The expected bytes are only the 44 digits, without the leading 1.
    for (const int c : Base900("1" + digits44)) numeric.push_back(c);
    struct Case {
        const char* name;
        std::vector<int> codewords;
        std::string bytes;
    };
    const Case cases[] = {
        {"text values and a punctuation shift", {1, 29, 30}, "ABA<A"},
        {"byte shift keeps the text sub-mode", {27, 30, 913, 128, 30}, std::string("Aba") + '\x80' + "ba"},
        {"byte shift at the end carries nothing", {1, 913}, "AB"},
        {"numeric group of fifteen codewords", numeric, digits44},
        {"numeric group followed by byte shifts", {902, 107, 913, 65, 913, 66}, "07AB"},
        {"byte 901: a group of five then singles", {901, 1, 2, 3, 4, 5, 300, 65}, std::string("\x00\x99\x19\xa7\xf3\xc5", 6) + ",A"},
        {"byte 901: a closing group holds single bytes", {901, 65, 66, 67, 68, 69}, "ABCDE"},
        {"byte 924: ten codewords, twelve bytes",
         {924, 0, 0, 0, 0, 65, 0, 0, 0, 0, 66},
         std::string("\0\0\0\0\0A\0\0\0\0\0B", 12)},
        {"byte 924: a short final group keeps its bytes", {924, 0, 0, 0, 0, 65, 66, 67}, std::string("\0\0\0\0\0A", 6) + "BC"},
        {"mixed and punctuation latches", {28 * 30 + 0, 25 * 30 + 0, 29 * 30 + 0}, "0;A"},
    };
    for (const Case& c : cases) {
        auto area = AreaOf(c.codewords);
        // The length passed is the descriptor held in codewords[0].
        EXPECT_TRUE(InterpretComposite(*area, area->codewords[0])) << c.name;
        EXPECT_EQ(BytesOf(*area), c.bytes) << c.name;
        // Every compaction case yields whole bytes, so bitLength is always eight times byteLength.
        EXPECT_EQ(area->bitLength, 8 * area->byteLength) << c.name;
    }
}

TEST(InterpretComposite, MacroBlockLinkageAndFailures) {
    auto macro = AreaOf({1, 928, 0, 7, 123, 45, 900});
    EXPECT_TRUE(InterpretComposite(*macro, macro->codewords[0]));
    // Codeword 1 gives "AB", as in the Text cases. The remaining codewords are expected to read as
    // the digit text 00007123045.
    EXPECT_EQ(BytesOf(*macro), "AB00007123045");

    auto linked = AreaOf({920, 1});
    EXPECT_TRUE(InterpretComposite(*linked, linked->codewords[0]));
    EXPECT_TRUE(linked->linkageFlag);

    // Each of these codewords, placed after a Text value, makes interpretation fail.
    for (const int unsupported : {921, 925, 926, 927, 903}) {
        auto area = AreaOf({1, unsupported, 1});
        EXPECT_FALSE(InterpretComposite(*area, area->codewords[0])) << unsupported;
    }
    auto badNumeric = AreaOf({902, 5, 1});  // 4501 does not begin with 1
    EXPECT_FALSE(InterpretComposite(*badNumeric, badNumeric->codewords[0]));
    // A failed numeric group still leaves "?" in the byte output.
    EXPECT_EQ(BytesOf(*badNumeric), "?");
}

TEST(InterpretComposite, BitModeWritesTenBitsLessOnePerCodeword) {
    auto area = AreaOf({0, 0, 0, 0, 0, 0, 1, 1, 0});
    area->bitMode = true;
    ASSERT_TRUE(InterpretComposite(*area, area->codewords[0]));
    EXPECT_EQ(area->bitLength, 69 + 19);
    // 69 + 19 = 88 bits fill exactly 11 bytes.
    EXPECT_EQ(area->byteLength, 11);
    std::string bits;
    // Repeated one-bit reads from the same call return successive bits, so the area keeps its own
    // read position.
    for (int i = 0; i < area->bitLength; ++i) bits += ReadBits(*area, 0, 1) ? '1' : '0';
    EXPECT_EQ(bits, std::string(68, '0') + "1" + "0000000001110100000");  // 1, then 928 in 19 bits
    // The exhausted flag stays false while every read stays inside the written bits.
    EXPECT_FALSE(area->exhausted);
    EXPECT_EQ(ReadBits(*area, 5, 3), 40u);  // past the end: zero bits
    EXPECT_TRUE(area->exhausted);
}

TEST(DataField, FormatsDates) {
    char text[16];
    TextOutput output{text, sizeof text};
    // The test expects 384 x 12 + 32 x 5 + 9 = 4777 to print as 120609: the 384 and 32 parts give
    // 12 and 06, and the remainder 9 gives 09.
    FormatDate(output, 384 * 12 + 32 * 5 + 9);
    output.Close();
    EXPECT_STREQ(text, "120609");
}

TEST(DataField, DecodesTheEncodationMethods) {
    struct Case {
        const char* name;
        const char* bits;
        std::string text;
    };
    const Case cases[] = {
        {"numeric pairs and FNC1", "0 0010101 1111000 0000", "12\x0F" "2"},
        {"a final odd digit keeps its digit", "0 0010101 0010010 0000 00100", "120"},
        {"alphanumeric six-bit 57 is Z", "0 0000 11100 1", "Z"},
        {"alphanumeric FNC1 returns to numeric", "0 0000 01111 0010101", "\x0F" "12"},
        {"ISO/IEC 646 letters and punctuation", "0 0000 00100 10110 10 10111 00 11101 00 0", "ac!"},
        {"method 10 without a date", "10 11 0010101", "1012"},
        {"method 10 date and lot", "10 00 01001010101001 1 0000 111 00 1", "1712060910Z"},
        {"method 10 date alone", "10 00 01001010101001 0 000001111", "11120609"},
        {"method 11 letters, prefix 21", "11 11 10 00001 0000 00001 11111 0000 111 00 1", "901BB\x0F" "21Z"},
        {"method 11 prefix 8004 after the alphanumeric data", "11 0 11 01010 0010 01111 0010101",
         "9010H\x0F" "800412"},
        {"method 11 ten-bit numbers", "11 10 0 11111 0001100100 11001", "90100Z"},
        {"method 11 ten-bit 1000", "11 10 0 11111 1111101000 11111", "901000"},
    };
    // BitsArea ignores the spaces in each bit string, which only group the fields for reading. In
    // the expected text, byte 0x0F marks FNC1.
    for (const Case& c : cases) {
        auto area = BitsArea(c.bits);
        EXPECT_EQ(DataField(*area), c.text) << c.name;
    }
}

TEST(DataField, CopiesPlainBytesAndNeverWritesPastItsCapacity) {
    auto area = AreaOf({1, 2});
    ASSERT_TRUE(InterpretComposite(*area, area->codewords[0]));
    // With bit mode off, the interpreted bytes come through unchanged: {1, 2} gives ABAC.
    EXPECT_EQ(DataField(*area), "ABAC");
    bool fitted = true;
    // With capacity 3 only two characters are written and fitted is false. The sentinel check in
    // DataField still passes.
    EXPECT_EQ(DataField(*area, 3, &fitted), "AB");
    EXPECT_FALSE(fitted);
    auto field = BitsArea("0 0010101 0010101 0010101");
    // Capacity 4 keeps the three characters "121" of three numeric pairs and reports that the
    // field did not fit.
    EXPECT_EQ(DataField(*field, 4, &fitted), "121");
    EXPECT_FALSE(fitted);
}

}  // namespace
