// Pharmacode (one track): narrow and wide bars separated by equal spaces,
// read as a sum of powers of two. The symbol has no start, stop or check
// pattern, so the width tests are strict and the reading direction comes
// from the Pharmacode option.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

namespace {

constexpr int kMinElements = 5;   // three bars
constexpr int kMaxPharmacodeElements = 32;  // sixteen bars
constexpr int kMaxBars = (kMaxPharmacodeElements + 1) / 2;

struct Moments {
    int c = 0;
    float s = 0.0f;
    float q = 0.0f;
    float largest = 0.0f;
    float smallest = 1e30f;
    void add(float w) {
        ++c;
        s += w;
        q += w * w;
        largest = std::max(largest, w);
        smallest = std::min(smallest, w);
    }
    float mean() const { return s / static_cast<float>(c); }
};

// Bar classes 1 (narrow) and 2 (wide) in segment order; false when the
// widths do not look like a Pharmacode.
bool classifyBars(const float* widths, int n, int (&classes)[kMaxBars], int& bars) {
    float widestSpace = 0.0f, narrowestSpace = 1e30f, widestBar = 0.0f, narrowestBar = 1e30f;
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            widestBar = std::max(widestBar, widths[i]);
            narrowestBar = std::min(narrowestBar, widths[i]);
        } else {
            widestSpace = std::max(widestSpace, widths[i]);
            narrowestSpace = std::min(narrowestSpace, widths[i]);
        }
    }
    if (widestSpace > 2.3f * narrowestSpace || widestBar > 8.0f * narrowestBar || widestSpace > 6.0f * narrowestBar)
        return false;

    Moments narrow, wide, spaces;
    bars = 0;
    for (int i = 0; i < n; i += 2) {
        const float w = widths[i];
        // A bar this thin against the spaces has no class; a value with a
        // missing bit would be wrong, so the segment is not a Pharmacode.
        if (w <= 0.2f * widestSpace) return false;
        const bool isNarrow = w <= 0.4f * widestBar || w <= 0.7f * widestSpace || 0.7f * widestSpace >= widestBar;
        (isNarrow ? narrow : wide).add(w);
        classes[bars++] = isNarrow ? 1 : 2;
        if (i > 0) spaces.add(widths[i - 1]);
    }

    if (narrow.c > 0 && wide.c > 0 &&
        (wide.largest > 6.0f * narrow.smallest || 15.0f * narrow.largest > 9.0f * wide.smallest))
        return false;
    if (spaces.c > 0 && narrow.c > 0 && (narrow.mean() > spaces.mean() || spaces.mean() > 6.0f * narrow.mean()))
        return false;
    if (spaces.c > 0 && wide.c > 0 && (spaces.mean() > 2.0f * wide.mean() || wide.mean() > 3.0f * spaces.mean()))
        return false;

    const auto c = [](const Moments& m) { return static_cast<float>(m.c); };
    if (c(wide) * wide.q > 1.02f * wide.s * wide.s) return false;
    if (c(narrow) * narrow.q > (1.01f * narrow.s + 0.2f * c(narrow)) * narrow.s) return false;
    if (c(spaces) * spaces.q > 1.2f * spaces.s * spaces.s) return false;
    return true;
}

// Whether the option's reading direction runs against segment order: the
// symbol is read from the end nearer the smaller (options 0, 1, 4, 5) or
// larger (2, 3) x (0, 2, 4) or y (1, 3, 5) coordinate.
bool readAgainstSegment(const SegmentContext& segment) {
    if (segment.sampleX == nullptr || segment.sampleY == nullptr || segment.sampleCount <= 0) return false;
    const auto sampleAt = [&](float position) {
        return std::clamp(static_cast<int>(std::lround(position)), 0, segment.sampleCount - 1);
    };
    const int f = sampleAt(segment.edgePositions[0]);
    const int l = sampleAt(segment.edgePositions[segment.elementCount]);
    switch (segment.options->pharmacodeOption) {
        case 1:
        case 5: return segment.sampleY[f] > segment.sampleY[l];
        case 2: return segment.sampleX[f] < segment.sampleX[l];
        case 3: return segment.sampleY[f] < segment.sampleY[l];
        default: return segment.sampleX[f] > segment.sampleX[l];
    }
}

long valueOf(const int* classes, int bars, bool fromLastBar) {
    long value = 0;
    for (int k = 0; k < bars; ++k) value = 2 * value + classes[fromLastBar ? bars - 1 - k : k];
    return value;
}

void writeNumber(SegmentContext& segment, long value) {
    if (value == 0) return;
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%ld", value);
    for (int k = 0; k < length; ++k) segment.appendOutput(digits[k]);
}

}  // namespace

int decodePharmacode(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = 0.0f;
    *checkOk = 1;
    const int n = segment.elementCount;
    // Bars lie at even positions: element 0 must be one.
    if (n < kMinElements || n > kMaxPharmacodeElements || !segment.firstElementDark) return kNotThisSymbology;
    int classes[kMaxBars];
    int bars = 0;
    if (!classifyBars(segment.elementWidths, n, classes, bars)) return kNotThisSymbology;

    // Read in segment order the last bar weighs 1; read from the other end the first.
    const bool reversed = readAgainstSegment(segment);
    segment.clearOutput();
    writeNumber(segment, valueOf(classes, bars, reversed));
    const int option = segment.options->pharmacodeOption;
    if (option == 4 || option == 5) {
        const long second = valueOf(classes, bars, !reversed);
        if (second != 0) {
            segment.appendOutput(' ');
            writeNumber(segment, second);
        }
    }
    segment.symbolFirstElement = 0;
    segment.symbolLastElement = n;
    segment.readReversed = reversed;
    *decodability = 1.0f;
    return decoderSuccess(kPharmacode);
}

}  // namespace symdec::linear
