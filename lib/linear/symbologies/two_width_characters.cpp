/*
 * Classifies one character's elements as wide or narrow against a threshold proportional to its
 * total width, packs them into a bit pattern in reading order and tests each width class for
 * uniformity. Each recognised character leaves its widths in a WidthClassSums and its threshold
 * and extreme widths in a TwoWidthMargins, and twoWidthDecodability combines these over a whole
 * read; fitToWholeCharacters trims or checks the segment length.
 */
#include "linear/symbologies/two_width_characters.h"

#include <algorithm>

#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

namespace {

// Limits of n * sum of squares against (sum)^2 for the four element classes.
constexpr float kWideUniformity = 1.02f;
constexpr float kNarrowUniformity = 1.2f;

// margin / scale, or 0 when the scale is not positive (a degenerate read).
float relativeMargin(float margin, float scale) { return scale > 0.0f ? margin / scale : 0.0f; }

}  // namespace

bool recogniseTwoWidth(const float* widths, int start, int count, float thresholdRatio, bool reversed,
                       TwoWidthCharacter& character, WidthClassSums& sums) {
    float total = 0.0f;
    for (int k = 0; k < count; ++k) total += widths[start + k];
    // Example: Code 39's ratio 0.125 over nine elements totalling 16 gives threshold 2, so a width
    // of 3 is wide and 1.4 narrow.
    const float threshold = thresholdRatio * total;

    unsigned pattern = 0;
    WidthMoments moments[4];
    float largestNarrow = 0.0f;
    // These start at values any real narrow or wide width replaces; with no wide element
    // smallestWide stays at the total, with no narrow one largestNarrow stays 0.
    float smallestWide = total;
    for (int k = 0; k < count; ++k) {
        const int element = reversed ? start + count - 1 - k : start + k;
        const float w = widths[element];
        const bool wide = w > threshold;
        // Bar or space follows the element's position in the segment, not its reading order, so a
        // reversed read still files even offsets as bars.
        const bool bar = (element - start) % 2 == 0;
        pattern = (pattern << 1) | (wide ? 1u : 0u);
        const auto cls = wide ? (bar ? WidthClassSums::kWideBar : WidthClassSums::kWideSpace)
                              : (bar ? WidthClassSums::kNarrowBar : WidthClassSums::kNarrowSpace);
        moments[cls].add(w);
        // The sums are updated before the uniformity test below, so a character that then fails
        // has still added its widths.
        sums.add(cls, w);
        if (wide)
            smallestWide = std::min(smallestWide, w);
        else
            largestNarrow = std::max(largestNarrow, w);
    }

    character.pattern = pattern;
    character.width = total;
    character.margins = {threshold, largestNarrow, smallestWide};
    for (int cls = 0; cls < 4; ++cls) {
        const float limit = cls <= WidthClassSums::kWideSpace ? kWideUniformity : kNarrowUniformity;
        // An empty class passes (0 <= 0), and so does a single element, since n q then equals s
        // squared.
        if (!uniformWithin(moments[cls].n, moments[cls].s, moments[cls].q, limit)) return false;
    }
    return true;
}

bool fitToWholeCharacters(SegmentContext& segment, int characterElements, int pitch) {
    // Example with 9-element characters every 10 elements: 31 elements give extra 2, and an
    // inexact segment is cut to 29, three characters.
    const int extra = (segment.elementCount - characterElements) % pitch;
    if (!segment.exactSegment) {
        segment.elementCount -= extra;
        return true;
    }
    return segment.maxStartOffset != 0 || extra == 0;
}

float twoWidthDecodability(const WidthClassSums& sums, const TwoWidthMargins* characters, int count) {
    const float meanNarrow =
        (sums.mean(WidthClassSums::kNarrowBar) + sums.mean(WidthClassSums::kNarrowSpace)) / 2.0f;
    const float meanWide = (sums.mean(WidthClassSums::kWideBar) + sums.mean(WidthClassSums::kWideSpace)) / 2.0f;
    float least = 10000.0f;
    for (int c = 0; c < count; ++c) {
        const TwoWidthMargins& m = characters[c];
        // Example: threshold 2, largest narrow 1.4 and mean narrow 1.0 give 0.6 / 1.0 = 0.6; a
        // mean narrow at or past the threshold scores 0.
        const float narrowMargin = relativeMargin(m.threshold - m.largestNarrow, m.threshold - meanNarrow);
        const float wideMargin = relativeMargin(m.smallestWide - m.threshold, meanWide - m.threshold);
        least = std::min({least, narrowMargin, wideMargin});
    }
    return least;
}

}  // namespace symdec::linear
