// The Code 128 decoder on element widths built from symbol character values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/code128_patterns.h"

namespace {

using namespace symdec::linear;

// Code 128 values of the three starts, the stop and the function characters used below; what 98 to
// 102 mean depends on the active code set.
constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kFnc1 = 102;

// Each value adds its six bar and space widths, given in modules and scaled by `module`.
void appendCharacter(std::vector<float>& widths, int value, float module = 1.0f) {
    for (int k = 0; k < 6; ++k) widths.push_back(kCode128Widths[value][k] * module);
}

// Start, data values, check character (correct unless `checkOffset`) and stop.
std::vector<float> symbolWidths(int start, const std::vector<int>& data, int checkOffset = 0) {
    std::vector<float> widths;
    appendCharacter(widths, start);
    // The check sum counts the start value once and each data value times its position from 1. For
    // Start B and 'A': 104 + 33 = 137, and 137 % 103 = 34.
    int sum = start;
    for (size_t k = 0; k < data.size(); ++k) {
        appendCharacter(widths, data[k]);
        sum += static_cast<int>(k + 1) * data[k];
    }
    appendCharacter(widths, (sum + checkOffset) % 103);
    // The stop's six widths plus the final bar make seven elements, so n data characters give 6 (n
    // + 3) + 1 widths: 25 for one.
    appendCharacter(widths, kStop);
    widths.push_back(2.0f);  // the stop's final bar
    return widths;
}

// Code set B maps a printable ASCII character to its code minus 32, so 'H' (72) is 40.
int valueOf(char c) { return c - 32; }

struct Decoded {
    int value = 0;
    float decodability = 0;
    uint8_t checkOk = 0;
    std::string text;
    int first = -1, last = -1;
    bool reversed = false;
};

Decoded decode(const std::vector<float>& widths, int maxStartOffset = 0, bool grading = false) {
    // Static so the context's options pointer stays valid across calls; only the grading flag is
    // reset on each call.
    static EffectiveOptions options;
    options.gradingEnabled = grading;
    // Edge positions are running sums of the widths starting at 0, so there is one more position
    // than widths; the scratch buffer has that same length.
    std::vector<float> positions{0.0f};
    for (float w : widths) positions.push_back(positions.back() + w);
    std::vector<float> scratch(widths.size() + 1);
    SegmentContext c;
    c.elementWidths = widths.data();
    c.elementCount = static_cast<int>(widths.size());
    c.edgePositions = positions.data();
    c.maxStartOffset = maxStartOffset;
    c.options = &options;
    c.scratchWidths = scratch.data();
    Decoded d;
    d.value = decodeCode128(c, &d.decodability, &d.checkOk);
    d.text.assign(c.decodedData, c.decodedLength);
    d.first = c.symbolFirstElement;
    d.last = c.symbolLastElement;
    d.reversed = c.readReversed;
    return d;
}

std::vector<int> setB(const std::string& text) {
    std::vector<int> values;
    for (char c : text) values.push_back(valueOf(c));
    return values;
}

TEST(Code128Decoder, ReadsCodeSetBAndReportsTheSymbolAsEdgeIndices) {
    const auto widths = symbolWidths(kStartB, setB("Hello"));
    const Decoded d = decode(widths, 0, true);
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.text, "Hello");
    EXPECT_EQ(d.checkOk, 1);
    EXPECT_EQ(d.first, 0);
    EXPECT_EQ(d.last, static_cast<int>(widths.size()));
    EXPECT_FALSE(d.reversed);
    EXPECT_FLOAT_EQ(d.decodability, 1.0f);  // ideal widths sit half a module from every threshold
}

TEST(Code128Decoder, ReadsASymbolFromItsEnd) {
    auto widths = symbolWidths(kStartB, setB("Reverse 1"));
    std::reverse(widths.begin(), widths.end());
    const Decoded d = decode(widths);
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.text, "Reverse 1");
    EXPECT_TRUE(d.reversed);
    EXPECT_EQ(d.first, 0);
    EXPECT_EQ(d.last, static_cast<int>(widths.size()));
}

TEST(Code128Decoder, NeedsTwentyFiveElements) {
    const auto widths = symbolWidths(kStartB, {valueOf('A')});  // start, one data, check, stop: 25
    EXPECT_EQ(decode(widths).value, 1);
    const std::vector<float> shorter(widths.begin(), widths.end() - 1);
    // Without the final bar only 24 widths remain, which is too few even when the start may lie
    // anywhere (offset -1).
    EXPECT_EQ(decode(shorter, -1).value, -1);
}

TEST(Code128Decoder, InterpretsFunctionAndSwitchCharacters) {
    struct Case {
        const char* name;
        int start;
        std::vector<int> data;
        int value;
        std::string text;
    };
    // FNC1 first makes the return value 257, and a later FNC1 becomes the group separator 0x1d. In
    // code set A, value 73 is control character 9, a tab. After a shift, value 65 is control 1 in
    // A but 'a' back in B. In code set B, value 100 is FNC4, which adds 128 to 'i' (105) to give
    // 0xe9.
    const Case cases[] = {
        {"FNC1 first, then later", kStartC, {kFnc1, 1, 23, kFnc1, 45}, 257, "0123\x1d" "45"},
        {"code set C switching to B for a last character", kStartC, {12, 34, kCodeB, valueOf('x')}, 1,
         "1234x"},
        {"shift in B to one code set A character", kStartB,
         {valueOf('a'), kShift, 65, 65}, 1, "a\x01" "a"},
        {"code set A control characters", kStartA, {valueOf('A'), 64 + 9, valueOf('B')}, 1, "A\tB"},
        {"a switch in the last position does nothing", kStartB, {valueOf('z'), kCodeC}, 1, "z"},
        {"FNC4 before one character", kStartB, {kCodeB, valueOf('i')}, 1, "\xe9"},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(symbolWidths(c.start, c.data));
        EXPECT_EQ(d.value, c.value) << c.name;
        EXPECT_EQ(d.text, c.text) << c.name;
    }
}

TEST(Code128Decoder, AWrongCheckCharacterStillDecodes) {
    // A check offset of 1 makes the check character wrong; the text is still returned, with
    // checkOk set to 0.
    const Decoded d = decode(symbolWidths(kStartB, setB("ABC"), 1));
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.checkOk, 0);
    EXPECT_EQ(d.text, "ABC");
}

TEST(Code128Decoder, StartMayLieAsFarInAsAllowed) {
    std::vector<float> widths{3.0f, 5.0f};  // two stray elements before the symbol
    const auto symbol = symbolWidths(kStartB, setB("Off"));
    widths.insert(widths.end(), symbol.begin(), symbol.end());
    widths.push_back(6.0f);  // and one after
    widths.push_back(1.0f);
    // The maximum start offset counts elements before the start. With two stray elements, offsets
    // 0 and 1 fail and 2 succeeds, and the two widths after the stop do not prevent the read.
    EXPECT_EQ(decode(widths, 0).value, -1);
    EXPECT_EQ(decode(widths, 1).value, -1);
    const Decoded d = decode(widths, 2);
    EXPECT_EQ(d.text, "Off");
    EXPECT_EQ(d.first, 2);
    EXPECT_EQ(d.last, 2 + static_cast<int>(symbol.size()));
    EXPECT_EQ(decode(widths, -1).text, "Off");
}

TEST(Code128Decoder, AMeasurementOnABorderTakesTheUpperClassFirst) {
    // Value 1 (2 2 2 1 2 2) with its fourth edge moved half a module: the
    // third edge-to-similar-edge sum lies exactly on the 3.5-module border.
    // The upper class gives no character, the lower one value 1.
    std::vector<float> widths;
    appendCharacter(widths, kStartB);
    for (float w : {2.0f, 2.0f, 2.0f, 1.5f, 1.5f, 2.0f}) widths.push_back(w);
    // With data value 1 in position 1, the check is (104 + 1) % 103 = 2.
    appendCharacter(widths, (kStartB + 1) % 103);
    appendCharacter(widths, kStop);
    widths.push_back(2.0f);
    const Decoded d = decode(widths);
    EXPECT_EQ(d.value, 1);
    EXPECT_EQ(d.text, "!");
}

TEST(Code128Decoder, StartMeasurementsOnBoundsMustSitOnOneSide) {
    // Start B is 2 1 1 2 1 4; data 'A' and its check follow.
    auto withStart = [](std::initializer_list<float> start) {
        std::vector<float> widths(start);
        appendCharacter(widths, valueOf('A'));
        // For 'A' (33), the check is (104 + 33) % 103 = 34.
        appendCharacter(widths, (kStartB + valueOf('A')) % 103);
        appendCharacter(widths, kStop);
        widths.push_back(2.0f);
        return widths;
    };
    // e1 on its upper bound (3.5), e3 and e4 inside: accepted.
    EXPECT_EQ(decode(withStart({2.5f, 1.0f, 1.0f, 2.0f, 1.0f, 3.5f})).text, "A");
    // e1 on its upper bound and e3 on its lower bound (2.5): rejected.
    EXPECT_EQ(decode(withStart({2.5f, 1.0f, 1.0f, 1.5f, 1.0f, 4.0f})).value, -1);
}

TEST(Code128Decoder, TrimsTheSegmentWhenItNeedNotBeExact) {
    auto widths = symbolWidths(kStartB, setB("Trim"));
    widths.push_back(4.0f);
    widths.push_back(1.0f);
    static EffectiveOptions options;
    SegmentContext c;
    c.elementWidths = widths.data();
    c.elementCount = static_cast<int>(widths.size());
    std::vector<float> positions(widths.size() + 1, 0.0f);
    c.edgePositions = positions.data();
    c.exactSegment = false;
    c.options = &options;
    float decodability;
    uint8_t checkOk;
    EXPECT_EQ(decodeCode128(c, &decodability, &checkOk), 1);
    // With exactSegment off, the decoder ends the segment at the symbol, so elementCount drops by
    // the two extra widths.
    EXPECT_EQ(c.elementCount, static_cast<int>(widths.size()) - 2);
    EXPECT_EQ(std::string(c.decodedData), "Trim");
}

}  // namespace
