// Codabar: seven-element two-width characters between start/stop letters A
// to D, with an optional Luhn check digit over the digits between them.
#include <algorithm>
#include <array>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/codabar_patterns.h"
#include "linear/symbologies/two_width_characters.h"

namespace symdec::linear {

namespace {

constexpr char kCodabarCharacters[] = "0123456789-$:/.+ABCD";
constexpr int kFirstStartStop = 16;  // values 16..19 are the letters A..D
constexpr int kCharacterElements = 7;
constexpr int kCharacterPitch = 8;  // seven elements and the intercharacter gap
constexpr int kMinElements = 23;    // start, one data character, stop
constexpr int kMaxCharacters = kMaxElements / kCharacterPitch + 1;
constexpr float kMaxWidthRatio = 1.5f;
// A symbol this short, searched for anywhere in the segment, must fill it.
constexpr int kShortSymbolCharacters = 4;

constexpr unsigned backwards(unsigned pattern) {
    unsigned reversed = 0;
    for (int k = 0; k < kCharacterElements; ++k) reversed |= ((pattern >> k) & 1u) << (kCharacterElements - 1 - k);
    return reversed;
}

// Value 0..19 of a pattern in reading order, or -1 (which includes the start
// and stop letters seen backwards).
int valueOf(unsigned pattern) {
    const auto* found = std::find(kCodabarPatterns.begin(), kCodabarPatterns.end(), pattern);
    return found == kCodabarPatterns.end() ? -1 : static_cast<int>(found - kCodabarPatterns.begin());
}

// Start/stop letter (16..19) of a pattern read forward; `reversed` tells
// whether it was seen backwards. -1 when it is no start/stop character.
int startStopOf(unsigned pattern, bool& reversed) {
    for (int value = kFirstStartStop; value < 20; ++value) {
        if (pattern == kCodabarPatterns[value] || pattern == backwards(kCodabarPatterns[value])) {
            reversed = pattern != kCodabarPatterns[value];
            return value;
        }
    }
    return -1;
}

bool widthsComparable(float a, float b) { return a <= kMaxWidthRatio * b && b <= kMaxWidthRatio * a; }

// Luhn check over the characters between start and stop, the last of them
// being the check digit. Any non-digit fails.
bool luhnCheckPasses(const int* values, int count) {
    int sum = 0;
    for (int k = count - 1, fromCheck = 0; k >= 0; --k, ++fromCheck) {
        if (values[k] > 9) return false;
        int digit = values[k];
        if (fromCheck % 2 == 1) {
            digit *= 2;
            if (digit > 9) digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

}  // namespace

int decodeCodabar(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    if (segment.elementCount < kMinElements) return kNotThisSymbology;
    if (!fitToWholeCharacters(segment, kCharacterElements, kCharacterPitch)) return kNotThisSymbology;
    const int count = segment.elementCount;
    const int limit = segment.maxStartOffset < 0 ? count - kMinElements : segment.maxStartOffset;

    std::array<int, kMaxCharacters> values;  // all characters, segment order
    std::array<TwoWidthMargins, kMaxCharacters> margins;
    WidthClassSums sums;
    int characters = 0;
    bool reversed = false;
    int start = -1;
    for (int offset = 0; offset <= std::min(limit, count - kMinElements) && start < 0; ++offset) {
        TwoWidthCharacter character;
        WidthClassSums startSums;
        if (!recogniseTwoWidth(segment.elementWidths, offset, kCharacterElements, kCodabarThresholdRatio, false,
                               character, startSums))
            continue;
        const int letter = startStopOf(character.pattern, reversed);
        if (letter < 0) continue;
        start = offset;
        values[characters] = letter;
        margins[characters++] = character.margins;
        sums = startSums;
    }
    if (start < 0) return kNotThisSymbology;

    float previousWidth = 0.0f;
    for (int k = 0; k < kCharacterElements; ++k) previousWidth += segment.elementWidths[start + k];
    int position = start + kCharacterPitch;
    for (;; position += kCharacterPitch) {
        if (position + kCharacterElements > count) return kNotThisSymbology;
        TwoWidthCharacter character;
        if (!recogniseTwoWidth(segment.elementWidths, position, kCharacterElements, kCodabarThresholdRatio,
                               reversed, character, sums))
            return kNotThisSymbology;
        if (!widthsComparable(character.width, previousWidth)) return kNotThisSymbology;
        previousWidth = character.width;
        const int value = valueOf(character.pattern);
        if (value < 0) return kNotThisSymbology;
        values[characters] = value;
        margins[characters++] = character.margins;
        if (value >= kFirstStartStop) break;  // the stop letter
    }
    const int end = position + kCharacterElements;  // edge after the stop character
    if (end < count - limit) return kNotThisSymbology;
    if (characters < 3) return kNotThisSymbology;
    if (segment.maxStartOffset < 0 && characters <= kShortSymbolCharacters && (start != 0 || end != count))
        return kNotThisSymbology;
    if (segment.options->gradingEnabled) {
        if (!sums.allClassesPresent()) return kNotThisSymbology;
        *decodability = twoWidthDecodability(sums, margins.data(), characters);
    }
    if (reversed) std::reverse(values.begin(), values.begin() + characters);

    if (segment.options->codabarCheckRequired)
        *checkOk = luhnCheckPasses(values.data() + 1, characters - 2) ? 1 : 0;
    else
        segment.uncheckedRead = true;

    segment.clearOutput();
    for (int k = 0; k < characters; ++k) segment.appendOutput(kCodabarCharacters[values[k]]);
    segment.symbolFirstElement = start;
    segment.symbolLastElement = end;
    segment.readReversed = reversed;
    return decoderSuccess(kCodabar);
}

}  // namespace symdec::linear
