// Code 39: nine-element two-width characters between "*" start/stop
// characters, an optional modulo-43 check character and optional full ASCII.
#include <algorithm>
#include <array>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/code39_patterns.h"
#include "linear/symbologies/full_ascii.h"
#include "linear/symbologies/two_width_characters.h"

namespace symdec::linear {

namespace {

// Indexed by character value, which is the character's position in kCode39Patterns; the modulo-43
// check runs over these same values 0..42.
constexpr char kCode39Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
constexpr int kCharacterElements = 9;
constexpr int kCharacterPitch = 10;  // nine elements and the intercharacter gap
// Three characters of nine elements plus the two gaps between them: 3 x 9 + 2 = 29.
constexpr int kMinElements = 29;     // start, one data character, stop
// The start/stop pattern as it comes out when the symbol is read from its stop end.
constexpr unsigned kStartStopBackwards = 82;
// Upper bound on characters a segment can hold at the ten-element pitch.
constexpr int kMaxCharacters = kMaxElements / kCharacterPitch + 1;
// Neighbouring characters may differ in width by at most this factor.
constexpr float kMaxWidthRatio = 1.5f;

// Linear search; a pattern absent from the table gives -1 and makes the caller reject the segment.
int valueOf(unsigned pattern) {
    const auto* found = std::find(kCode39Patterns.begin(), kCode39Patterns.end(), pattern);
    return found == kCode39Patterns.end() ? -1 : static_cast<int>(found - kCode39Patterns.begin());
}

// Symmetric ratio test, e.g. widths 10 and 14 pass (14 <= 15) while 10 and 16 fail (16 > 15).
bool widthsComparable(float a, float b) { return a <= kMaxWidthRatio * b && b <= kMaxWidthRatio * a; }

// The first offset holding a start/stop character, and the reading direction.
int findStart(const SegmentContext& segment, int lastOffset, bool& reversed) {
    // Offsets are tried in ascending order and the first start/stop pattern in either direction
    // wins.
    for (int offset = 0; offset <= lastOffset; ++offset) {
        TwoWidthCharacter character;
        WidthClassSums unused;
        // Read without reversal, so a backward symbol shows up as kStartStopBackwards rather than
        // as the start pattern.
        if (!recogniseTwoWidth(segment.elementWidths, offset, kCharacterElements, kCode39ThresholdRatio, false,
                               character, unused))
            continue;
        if (character.pattern == kCode39StartStop || character.pattern == kStartStopBackwards) {
            reversed = character.pattern == kStartStopBackwards;
            return offset;
        }
    }
    return -1;
}

// Without full ASCII each character is copied as is; with it, $ % / and + go to the writer as
// shifts and all other characters as plain characters.
void writeOutput(SegmentContext& segment, const int* values, int count, bool fullAscii) {
    FullAsciiWriter writer(segment);
    for (int k = 0; k < count; ++k) {
        const char c = kCode39Characters[values[k]];
        if (!fullAscii) {
            segment.appendOutput(c);
        } else if (c == '$' || c == '%' || c == '/' || c == '+') {
            writer.shift(c == '$'   ? FullAsciiShift::kDollar
                         : c == '%' ? FullAsciiShift::kPercent
                         : c == '/' ? FullAsciiShift::kSlash
                                    : FullAsciiShift::kPlus);
        } else {
            writer.character(c);
        }
    }
}

}  // namespace

int decodeCode39(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    if (segment.elementCount < kMinElements) return kNotThisSymbology;
    if (!fitToWholeCharacters(segment, kCharacterElements, kCharacterPitch)) return kNotThisSymbology;
    const int count = segment.elementCount;
    // A negative maxStartOffset leaves the start free anywhere up to the last offset where a
    // minimal symbol still fits.
    const int limit = segment.maxStartOffset < 0 ? count - kMinElements : segment.maxStartOffset;

    bool reversed = false;
    const int start = findStart(segment, std::min(limit, count - kMinElements), reversed);
    if (start < 0) return kNotThisSymbology;

    // Characters in segment order: the start/stop pair and the data between.
    std::array<int, kMaxCharacters> values;
    std::array<TwoWidthMargins, kMaxCharacters> margins;
    WidthClassSums sums;
    int dataCount = 0;
    int characters = 0;
    float previousWidth = 0.0f;
    int position = start;
    // Reading begins at the start character itself so that its width and margins enter the
    // neighbour ratio chain and the grading.
    for (;; position += kCharacterPitch) {
        // Running out of elements before a stop character rejects the segment.
        if (position + kCharacterElements > count) return kNotThisSymbology;
        TwoWidthCharacter character;
        if (!recogniseTwoWidth(segment.elementWidths, position, kCharacterElements, kCode39ThresholdRatio, reversed,
                               character, sums))
            return kNotThisSymbology;
        // Each character is compared only with the one before it, so width may drift gradually
        // along the symbol.
        if (characters > 0 && !widthsComparable(character.width, previousWidth)) return kNotThisSymbology;
        previousWidth = character.width;
        margins[characters++] = character.margins;
        if (position == start) continue;  // the start character, checked by findStart
        if (character.pattern == kCode39StartStop) break;
        const int value = valueOf(character.pattern);
        if (value < 0) return kNotThisSymbology;
        values[dataCount++] = value;
    }
    // One past the stop character's last element, used as symbolLastElement.
    const int end = position + kCharacterElements;  // edge after the stop character
    // In an exact segment the stop must end within `limit` elements of the segment's end.
    if (segment.exactSegment && end < count - limit) return kNotThisSymbology;
    // With a single data character the sum over no characters is 0, so that character must be
    // value 0 to pass the check.
    if (dataCount < 1) return kNotThisSymbology;
    if (segment.options->gradingEnabled) {
        if (!sums.allClassesPresent()) return kNotThisSymbology;
        *decodability = twoWidthDecodability(sums, margins.data(), characters);
    }
    // Values were gathered in segment order; the check character must be last in reading order
    // before the sum is taken.
    if (reversed) std::reverse(values.begin(), values.begin() + dataCount);

    // The last data character is the check character over the ones before it.
    int sum = 0;
    // For example values 1, 2, 3: the sum 1 + 2 = 3 and 3 % 43 = 3 matches the last value, so the
    // check passes.
    for (int k = 0; k + 1 < dataCount; ++k) sum += values[k];
    if (sum % 43 != values[dataCount - 1]) {
        *checkOk = 0;
        // The read is still returned; the unchecked flag is set only when the options do not
        // require the check.
        if (!segment.options->code39CheckRequired) segment.uncheckedRead = true;
    }

    segment.clearOutput();
    // All data characters are written, the check character included.
    writeOutput(segment, values.data(), dataCount, segment.options->code39FullAscii);
    segment.symbolFirstElement = start;
    segment.symbolLastElement = end;
    segment.readReversed = reversed;
    return decoderSuccess(kCode39);
}

}  // namespace symdec::linear
