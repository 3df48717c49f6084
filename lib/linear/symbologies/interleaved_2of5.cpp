// Interleaved 2 of 5: digit pairs in ten-element groups (the bars carry the
// first digit, the spaces the second) between a four-element start and a
// wide-narrow-narrow stop pattern, with an optional modulo-10 check digit.
#include <algorithm>
#include <array>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/interleaved_2of5_patterns.h"
#include "linear/symbologies/two_width_characters.h"

namespace symdec::linear {

namespace {

constexpr int kStartElements = 4;
constexpr int kStopElements = 3;
constexpr int kGroupElements = 10;
constexpr int kMinElements = kStartElements + kGroupElements + kStopElements;  // 17
// The shortest symbols, searched for anywhere in the segment, must fill it.
constexpr int kShortSymbolDigits = 3;
constexpr int kMaxDigits = 2 * (kMaxElements / kGroupElements);
// Decodability threshold of a group, as a fraction of its width.
constexpr float kGroupThresholdRatio = 0.109375f;
constexpr float kWideUniformity = 1.02f;

// Widest bar and widest space of the ten elements from `first` (a bar).
struct GroupMaxima {
    float bar = 0.0f;
    float space = 0.0f;
};

GroupMaxima groupMaxima(const float* widths, int first) {
    GroupMaxima m;
    for (int k = 0; k < kGroupElements; k += 2) {
        m.bar = std::max(m.bar, widths[first + k]);
        m.space = std::max(m.space, widths[first + k + 1]);
    }
    return m;
}

// An element is wide when it reaches 0.7 of the widest element of its colour
// in the group (w / M + 0.3 >= 1).
bool isWide(float width, float widest) { return width / widest + 0.3f >= 1.0f; }

bool isWideAt(const float* widths, int element, int groupStart, const GroupMaxima& m) {
    const bool bar = (element - groupStart) % 2 == 0;
    return isWide(widths[element], bar ? m.bar : m.space);
}

int digitOf(unsigned pattern) {
    const auto* found = std::find(kInterleavedDigitPatterns.begin(), kInterleavedDigitPatterns.end(), pattern);
    return found == kInterleavedDigitPatterns.end() ? -1 : static_cast<int>(found - kInterleavedDigitPatterns.begin());
}

// The narrow elements' uniformity allows for an absolute spread as well:
// n q <= (0.2 n + 1.01 s) s.
bool narrowUniform(const WidthMoments& m) {
    return static_cast<float>(m.n) * m.q <= (0.2f * static_cast<float>(m.n) + 1.01f * m.s) * m.s;
}

struct Read {
    int first = 0;  // first element of the start pattern
    int end = 0;    // edge after the stop pattern
    int digits[kMaxDigits];
    int digitCount = 0;
    float decodability = -1.0f;
};

int findStart(const float* widths, int count, int maxStartOffset) {
    const int last = maxStartOffset < 0 ? count - kMinElements : std::min(count - kMinElements, maxStartOffset);
    for (int s = 0; s <= last; ++s) {
        const GroupMaxima m = groupMaxima(widths, s + kStartElements);
        bool allNarrow = true;
        for (int k = 0; k < kStartElements && allNarrow; ++k) allNarrow = !isWideAt(widths, s + k, s, m);
        if (allNarrow) return s;
    }
    return -1;
}

// Edge index after the stop pattern, or -1.
int findStop(const float* widths, int count, int start, int limit) {
    const int lowest = std::max(start + kMinElements - 1, count - limit - 1);
    int e = count - 1;
    while (e >= lowest && (e - start - 6) % kGroupElements != 0) --e;
    for (; e >= lowest; e -= kGroupElements) {
        // Measured against the last digit group, just before the stop pattern.
        const int group = e - 2 - kGroupElements;
        const GroupMaxima m = groupMaxima(widths, group);
        if (!isWideAt(widths, e, group, m) && !isWideAt(widths, e - 1, group, m) && isWideAt(widths, e - 2, group, m))
            return e + 1;
    }
    return -1;
}

// Decodes one group into two digits and records its measurements.
bool decodeGroup(const float* widths, int first, WidthClassSums& sums, WidthMoments (&wide)[2], TwoWidthMargins& margins,
                 int (&digits)[2]) {
    const GroupMaxima m = groupMaxima(widths, first);
    unsigned patterns[2] = {0, 0};  // bars, spaces
    WidthMoments group[4];               // wide bar, wide space, narrow bar, narrow space
    float total = 0.0f;
    float largestNarrow = 0.0f;
    float smallestWide = 1e30f;
    for (int k = 0; k < kGroupElements; ++k) {
        const float w = widths[first + k];
        const int colour = k % 2;  // 0 bar, 1 space
        const bool wide = isWide(w, colour == 0 ? m.bar : m.space);
        patterns[colour] = (patterns[colour] << 1) | (wide ? 1u : 0u);
        group[(wide ? 0 : 2) + colour].add(w);
        sums.add(static_cast<WidthClassSums::Class>((wide ? 0 : 2) + colour), w);
        if (wide)
            smallestWide = std::min(smallestWide, w);
        else
            largestNarrow = std::max(largestNarrow, w);
        total += w;
    }
    for (int colour = 0; colour < 2; ++colour) {
        if (!uniformWithin(group[colour].n, group[colour].s, group[colour].q, kWideUniformity)) return false;
        if (!narrowUniform(group[2 + colour])) return false;
        wide[colour] = group[colour];
        digits[colour] = digitOf(patterns[colour]);
        if (digits[colour] < 0) return false;
    }
    margins = {kGroupThresholdRatio * total, largestNarrow, smallestWide};
    return true;
}

// One reading direction over `widths`; false when no symbol is there.
bool decodeOneDirection(const float* widths, int count, int maxStartOffset, bool grading, Read& read) {
    const int start = findStart(widths, count, maxStartOffset);
    if (start < 0) return false;
    const int limit = maxStartOffset < 0 ? count : maxStartOffset;
    const int end = findStop(widths, count, start, limit);
    if (end < 0 || (end - start - 7) % kGroupElements != 0) return false;

    static constexpr int kMaxGroups = kMaxElements / kGroupElements;
    TwoWidthMargins margins[kMaxGroups];
    WidthClassSums sums;
    WidthMoments lastWide[2];  // wide bars and wide spaces of the last group
    int groups = 0;
    read.digitCount = 0;
    for (int first = start + kStartElements; first + kGroupElements <= end - kStopElements;
         first += kGroupElements) {
        int digits[2];
        if (!decodeGroup(widths, first, sums, lastWide, margins[groups++], digits)) return false;
        read.digits[read.digitCount++] = digits[0];
        read.digits[read.digitCount++] = digits[1];
    }
    if (read.digitCount == 0) return false;
    if (maxStartOffset < 0 && read.digitCount < kShortSymbolDigits && (start != 0 || end != count)) return false;
    if (grading) {
        if (!sums.allClassesPresent()) return false;
        // The last group's wide elements must agree with the symbol's.
        for (int colour = 0; colour < 2; ++colour) {
            const auto cls = colour == 0 ? WidthClassSums::kWideBar : WidthClassSums::kWideSpace;
            const float mean = sums.mean(cls);
            if (lastWide[colour].q > 1.02f * static_cast<float>(sums.count[cls]) * mean * mean) return false;
        }
        read.decodability = twoWidthDecodability(sums, margins, groups);
    }
    read.first = start;
    read.end = end;
    return true;
}

bool checkDigitPasses(const int* digits, int count) {
    int sum = 0;
    for (int k = 0; k + 1 < count; ++k) sum += digits[k] * (k % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10 == digits[count - 1];
}

}  // namespace

int decodeInterleaved(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    const int count = segment.elementCount;
    if (count < kMinElements) return kNotThisSymbology;
    if (segment.maxStartOffset == 0 && (count - 7) % kGroupElements != 0) return kNotThisSymbology;
    const bool grading = segment.options->gradingEnabled;

    Read read;
    bool reversed = false;
    if (!decodeOneDirection(segment.elementWidths, count, segment.maxStartOffset, grading, read)) {
        // Try the other reading direction on a reversed copy of the widths.
        std::reverse_copy(segment.elementWidths, segment.elementWidths + count, segment.scratchWidths);
        if (!decodeOneDirection(segment.scratchWidths, count, segment.maxStartOffset, grading, read))
            return kNotThisSymbology;
        reversed = true;
    }
    if (grading) *decodability = read.decodability;
    if (!checkDigitPasses(read.digits, read.digitCount)) {
        *checkOk = 0;
        if (!segment.options->i25CheckRequired) segment.uncheckedRead = true;
    }

    segment.clearOutput();
    for (int k = 0; k < read.digitCount; ++k) segment.appendOutput(static_cast<char>('0' + read.digits[k]));
    segment.symbolFirstElement = reversed ? count - read.end : read.first;
    segment.symbolLastElement = reversed ? count - read.first : read.end;
    segment.readReversed = reversed;
    return decoderSuccess(kInterleaved2of5);
}

}  // namespace symdec::linear
