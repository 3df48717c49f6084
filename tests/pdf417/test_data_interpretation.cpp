/*
 * Drives the data interpretation stage on its own, with no image and no error correction. Each
 * case's codewords go behind a length descriptor in a DataArea. InterpretCodewords reports whether
 * they were accepted and sets the linkage flag. FinishText then copies the collected text into a
 * caller's buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf417/data_interpretation.h"

namespace {

using namespace symdec::pdf417;

struct Interpreted {
    bool ok;
    std::string text;
    bool linkage;
};

Interpreted Interpret(const std::vector<int>& data) {
    auto area = std::make_unique<DataArea>();
    // Codeword 0 is the length descriptor, counting itself: three data codewords give 4.
    area->codewords[0] = static_cast<int>(data.size()) + 1;
    for (size_t i = 0; i < data.size(); ++i) area->codewords[i + 1] = data[i];
    Interpreted result{InterpretCodewords(*area, area->codewords[0]), {}, false};
    result.linkage = area->linkageFlag;
    char text[2711];
    const int length = FinishText(*area, text, sizeof text);
    // A negative length leaves the text empty; cases expected to fail do not compare it.
    if (length >= 0) result.text.assign(text, static_cast<size_t>(length));
    return result;
}

TEST(InterpretCodewords, ModesLatchesAndShifts) {
    struct Case {
        const char* name;
        std::vector<int> data;
        bool ok;
        std::string text;
    };
    const Case cases[] = {
        {"text", {1, 29, 30}, true, "ABA<A"},
        {"byte shift inside text", {27, 913, 128, 30}, true, std::string("A") + '\x80' + "ba"},
        {"byte shift after a byte run continues in text", {901, 65, 913, 66, 1}, true, "ABAB"},
        {"byte shift at the last position", {1, 913}, true, "AB"},
        {"numeric group not beginning with 1 is skipped", {902, 5, 1, 900, 1}, true, "AB"},
        {"macro control block ends the data", {1, 928, 0, 1, 2, 922}, true, "AB"},
        {"918 and 900 change nothing visible", {918, 900, 1}, true, "AB"},
        {"ECI", {927, 3, 1}, false, ""},
        {"reserved", {1, 910}, false, ""},
        {"empty", {}, true, ""},
    };
    for (const Case& c : cases) {
        const Interpreted result = Interpret(c.data);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(result.text, c.text) << c.name;
        }
    }
}

TEST(InterpretCodewords, LinkageFlagSelectsTheDataFieldDecoder) {
    // Bytes 00101010 11010010: method "0" (general purpose), numeric
    // 0101010 = 42 -> 34 = 3 * 11 + 1 -> "31", 1101001 = 105 -> 97 -> "89".
    const Interpreted result = Interpret({920, 901, 0x2A, 0xD2});
    EXPECT_TRUE(result.linkage);
    EXPECT_EQ(result.text, "3189");
}

TEST(FinishText, RefusesATextLongerThanItsField) {
    auto area = std::make_unique<DataArea>();
    // Twenty bytes need more room than either field of 8 or 4 chars, so both calls give -1.
    for (int i = 0; i < 20; ++i) area->AppendByte('x');
    char text[8] = {};
    EXPECT_EQ(FinishText(*area, text, 8), -1);
    EXPECT_EQ(FinishText(*area, text, 4), -1);
}

}  // namespace
