// Code 93: six-element, nine-module characters of one to four modules per
// element, the start/stop character, the modulo-47 check characters C and K
// and full ASCII through the four shift characters, always applied.
#include <algorithm>
#include <array>
#include <cmath>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/code93_patterns.h"
#include "linear/symbologies/full_ascii.h"

namespace symdec::linear {

namespace {

constexpr char kCode93Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kFirstShift = 43;
constexpr int kStartStopValue = 47;
constexpr int kCharacterElements = 6;
constexpr int kCharacterModules = 9;
constexpr int kMinElements = 31;  // start, one data character, C, K, stop, terminating bar
constexpr int kMinCharacters = 5;
constexpr int kMaxCharacters = kMaxElements / kCharacterElements + 1;
constexpr float kMaxWidthRatio = 1.5f;
// Upper bounds of 1, 2, 3 and 4 modules as fractions of the character width.
constexpr float kModuleBounds[4] = {0.166667f, 0.277778f, 0.388889f, 0.5f};

struct Character {
    unsigned pattern = 0;
    float width = 0.0f;
    float margin = 0.0f;  // decodability margin of its pair sums
};

// Recognises the six elements from `position`, read backward when
// `backward`; the first element in reading order is a bar.
bool recognise(const float* widths, int position, bool backward, Character& character) {
    float w[kCharacterElements];
    float total = 0.0f;
    for (int k = 0; k < kCharacterElements; ++k) {
        w[k] = widths[backward ? position + kCharacterElements - 1 - k : position + k];
        total += w[k];
    }
    unsigned pattern = 0;
    int modules = 0;
    for (int k = 0; k < kCharacterElements; ++k) {
        int m = 0;
        while (m < 4 && w[k] >= kModuleBounds[m] * total) ++m;
        if (m == 4) return false;
        ++m;
        modules += m;
        if (modules > kCharacterModules) return false;
        pattern = (pattern << m) | (k % 2 == 0 ? (1u << m) - 1 : 0u);
    }
    if (modules != kCharacterModules) return false;

    float margin = 1e30f;
    for (int k = 0; k + 1 < kCharacterElements; ++k) {
        const float pair = w[k] + w[k + 1];
        for (int j = 1; j <= 5; ++j)
            margin = std::min(margin, std::fabs(pair - (j + 0.5f) * total / kCharacterModules));
    }
    character = {pattern, total, margin / (total / 18.0f)};
    return true;
}

int valueOf(unsigned pattern) {
    const auto* found = std::find(kCode93Patterns.begin(), kCode93Patterns.end(), pattern);
    return found == kCode93Patterns.end() ? -1 : static_cast<int>(found - kCode93Patterns.begin());
}

bool widthsComparable(float a, float b) { return a <= kMaxWidthRatio * b && b <= kMaxWidthRatio * a; }

// Weighted sum modulo 47 of values[0..count), weights 1..maxWeight repeating
// from the last value leftward.
int weightedCheck(const int* values, int count, int maxWeight) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i] * ((count - 1 - i) % maxWeight + 1);
    return sum % 47;
}

void writeOutput(SegmentContext& segment, const int* values, int count) {
    FullAsciiWriter writer(segment);
    for (int k = 0; k < count; ++k) {
        if (values[k] >= kFirstShift)
            writer.shift(static_cast<FullAsciiShift>(values[k] - kFirstShift));
        else
            writer.character(kCode93Characters[values[k]]);
    }
}

}  // namespace

int decodeCode93(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    if (segment.elementCount < kMinElements) return kNotThisSymbology;
    if (!segment.exactSegment)
        segment.elementCount = (segment.elementCount - 1) / kCharacterElements * kCharacterElements + 1;
    else if (segment.maxStartOffset == 0 && (segment.elementCount - 1) % kCharacterElements != 0)
        return kNotThisSymbology;
    const int count = segment.elementCount;
    const float* widths = segment.elementWidths;
    const int limit = segment.maxStartOffset < 0 ? count - kMinElements : segment.maxStartOffset;

    // Read forward, the symbol starts with the start character; scanned from
    // its end, with the terminating bar and the mirrored stop character, and
    // the characters follow one element later, each read backward.
    int start = -1;
    bool reversed = false;
    for (int offset = 0; offset <= std::min(limit, count - kMinElements) && start < 0; ++offset) {
        Character first;
        if (!recognise(widths, offset, false, first)) continue;
        if (first.pattern == kCode93Patterns[kStartStopValue] || first.pattern == kCode93ReversedStart) {
            start = offset;
            reversed = first.pattern == kCode93ReversedStart;
        }
    }
    if (start < 0) return kNotThisSymbology;

    std::array<int, kMaxCharacters> values;  // characters between start and stop, reading order
    int inner = 0;
    float margin = 1e30f;
    float previousWidth = 0.0f;
    int position = reversed ? start + 1 : start;
    for (int characters = 0;; ++characters, position += kCharacterElements) {
        // Forward, the stop character is followed by the terminating bar.
        if (position + kCharacterElements + (reversed ? 0 : 1) > count) return kNotThisSymbology;
        Character character;
        if (!recognise(widths, position, reversed, character)) return kNotThisSymbology;
        if (characters > 0 && !widthsComparable(character.width, previousWidth)) return kNotThisSymbology;
        previousWidth = character.width;
        margin = std::min(margin, character.margin);
        const int value = valueOf(character.pattern);
        if (value < 0) return kNotThisSymbology;
        if (characters == 0) {
            if (value != kStartStopValue) return kNotThisSymbology;
            continue;
        }
        if (value == kStartStopValue) break;
        values[inner++] = value;
    }
    const int end = position + kCharacterElements + (reversed ? 0 : 1);
    if (end < count - limit - 1) return kNotThisSymbology;
    if (inner + 2 < kMinCharacters) return kNotThisSymbology;
    if (segment.options->gradingEnabled) *decodability = margin;
    if (reversed) std::reverse(values.begin(), values.begin() + inner);

    const int dataCount = inner - 2;
    if (weightedCheck(values.data(), dataCount, 20) != values[dataCount] ||
        weightedCheck(values.data(), dataCount + 1, 15) != values[dataCount + 1])
        *checkOk = 0;

    segment.clearOutput();
    writeOutput(segment, values.data(), dataCount);
    segment.symbolFirstElement = start;
    segment.symbolLastElement = end;
    segment.readReversed = reversed;
    return decoderSuccess(kCode93);
}

}  // namespace symdec::linear
