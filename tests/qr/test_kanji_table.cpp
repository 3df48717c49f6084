// Round trip of the whole Shift JIS table through the reference encoder's
// Kanji mode.
#include <gtest/gtest.h>
#include <zint.h>

#include <string>
#include <vector>

#include "qr/kanji_table.h"
#include "qr/matrix_decoding.h"

namespace {

using symdec::qr::ShiftJisToUnicode;

// Encodes one UTF-16 unit as one, two or three UTF-8 bytes by its range; 0xA2 gives C2 A2, and
// 0x4E9C gives E4 BA 9C.
std::string Utf8(char16_t unit) {
    std::string out;
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | unit >> 6);
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | unit >> 12);
        out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return out;
}

TEST(QrKanjiTable, PlainJisAssignments) {
    const std::pair<unsigned, char16_t> cases[] = {
        {0x815F, u'\u005C'}, {0x8160, u'\u301C'}, {0x8161, u'\u2016'}, {0x817C, u'\u2212'}, {0x8191, u'\u00A2'},
        {0x8192, u'\u00A3'}, {0x81CA, u'\u00AC'}, {0x8140, u'\u3000'}, {0x889F, u'\u4E9C'}, {0xE040, u'\u6F3E'},
        {0x817F, u'\uFFFD'}, {0x813F, u'\uFFFD'}, {0xEAA5, u'\uFFFD'}, {0x84BF, u'\uFFFD'},
    };
    // Streaming std::hex makes a failing case report its Shift JIS code in hexadecimal.
    for (const auto& [code, unicode] : cases) EXPECT_EQ(ShiftJisToUnicode(code), unicode) << std::hex << code;
}

// Every assigned code except 0x815F, whose character the encoder writes as
// a byte, goes through Kanji mode and back.
TEST(QrKanjiTable, RoundTripThroughTheReferenceEncoder) {
    std::vector<char16_t> characters;
    // Walks the double-byte range from 0x8140 to 0xEAA4 and keeps each code that the table maps to
    // something other than U+FFFD.
    for (unsigned code = 0x8140; code <= 0xEAA4; ++code) {
        const char16_t unicode = ShiftJisToUnicode(code);
        if (unicode != u'\uFFFD' && code != 0x815F) characters.push_back(unicode);
    }
    // Guards against a table that maps too few codes for the round trip to cover much.
    EXPECT_GT(characters.size(), 6800u);
    auto ws = qrtest::NewWorkspace();
    // Characters go in runs of 1500 per symbol, and each expected text starts with the ]Q1
    // identifier that the decoder puts in front.
    constexpr size_t kPerSymbol = 1500;
    for (size_t first = 0; first < characters.size(); first += kPerSymbol) {
        std::string utf8;
        std::u16string expected = u"]Q1";
        for (size_t i = first; i < std::min(characters.size(), first + kPerSymbol); ++i) {
            utf8 += Utf8(characters[i]);
            expected += characters[i];
        }
        // Level 1 with UNICODE_MODE hands the encoder UTF-8 and leaves the choice of Kanji mode to
        // it; ASSERT stops at the first run that fails to decode.
        ASSERT_EQ(qrtest::DecodeQrMatrix(*ws, qrtest::EncodeReference({.level = 1, .data = utf8, .inputMode = UNICODE_MODE})), 0);
        EXPECT_EQ(qrtest::TextOf(*ws), expected);
    }
}

}  // namespace
