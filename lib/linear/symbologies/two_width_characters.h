// Recognition of two-width symbol characters (Code 39, Codabar) and the
// decodability measure shared by the two-width symbologies, Interleaved
// 2 of 5 included.
#pragma once

namespace symdec::linear {

struct SegmentContext;

// Count, sum and sum of squares of a set of element widths, for the
// uniformity tests.
struct WidthMoments {
    int n = 0;
    float s = 0.0f;
    float q = 0.0f;
    void add(float w) {
        ++n;
        s += w;
        q += w * w;
    }
};

// Running sums of the element widths of one read by class.
struct WidthClassSums {
    enum Class { kWideBar, kWideSpace, kNarrowBar, kNarrowSpace };
    float sum[4] = {};
    int count[4] = {};

    void add(Class c, float width) {
        sum[c] += width;
        ++count[c];
    }
    bool allClassesPresent() const {
        return count[0] > 0 && count[1] > 0 && count[2] > 0 && count[3] > 0;
    }
    float mean(Class c) const { return sum[c] / static_cast<float>(count[c]); }
};

// What a character (or an Interleaved 2 of 5 digit group) contributes to the
// decodability: its wide/narrow threshold and its worst-placed elements.
// Without default values: the decoders keep one per character of a read in
// arrays sized for the longest possible segment, which are filled as the
// characters are read and never read beyond, so that clearing them on every
// decode call would cost more than the decode.
struct TwoWidthMargins {
    float threshold;
    float largestNarrow;
    float smallestWide;
};

struct TwoWidthCharacter {
    unsigned pattern = 0;  // wide = 1, first element in reading order most significant
    float width = 0.0f;    // total width of the character's elements
    TwoWidthMargins margins{};
};

// Threshold of a character as a fraction of its total width.
inline constexpr float kCode39ThresholdRatio = 0.125f;
inline constexpr float kCodabarThresholdRatio = 0.166f;

// Classifies the `count` elements from `start` (the first one a bar) as wide
// (wider than thresholdRatio x total width) or narrow. The pattern is built
// in reading order: last element first when `reversed`. Fails when the wide
// bars, wide spaces, narrow bars or narrow spaces of the character are not
// uniform enough. The widths are added to `sums`.
bool recogniseTwoWidth(const float* widths, int start, int count, float thresholdRatio, bool reversed,
                       TwoWidthCharacter& character, WidthClassSums& sums);

// Uniformity of n widths with sum s and sum of squares q: n q <= limit s^2.
inline bool uniformWithin(int n, float s, float q, float limit) {
    return static_cast<float>(n) * q <= limit * s * s;
}

// Fits a segment to whole characters of `characterElements` elements every
// `pitch` elements (the intercharacter gap included): a segment of unknown
// extent is cut to the last whole character; an exact segment read from its
// first element must already end on one. False when it does not.
bool fitToWholeCharacters(SegmentContext& segment, int characterElements, int pitch);

// Decodability of a read from its running means and its characters' margins:
// the least over the characters of the distance of the largest narrow and the
// smallest wide element from the threshold, relative to the distance of the
// mean narrow and the mean wide width from it; 10000 when there are none.
// Requires allClassesPresent().
float twoWidthDecodability(const WidthClassSums& sums, const TwoWidthMargins* characters, int count);

}  // namespace symdec::linear
