// Reading the working image along lines and at sample points. Every read
// outside the image counts as not of the colour looked for (light).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "datamatrix/decoder_context.h"
#include "datamatrix/geometry.h"

namespace symdec::dm {

// The grey levels counted as the symbol's dark colour.
struct ColourRange {
    int low;
    int high;

    bool Contains(int v) const { return v >= low && v <= high; }
    // Exactly `dark`, or within `tolerance` of it.
    static ColourRange Of(int dark, int tolerance) {
        return dark == 0 ? ColourRange{0, tolerance} : ColourRange{255 - tolerance, 255};
    }
};

// The symbol's dark value: 0 for a dark symbol on light ground, else 255.
inline int DarkValue(const Candidate& candidate) { return candidate.polarity == kLightOnDark ? 255 : 0; }

// The colour the edge searches count as the symbol's: its dark value
// exactly, or within `secondPassTolerance` of it on the pass-2 image.
inline ColourRange SymbolColour(const DmDecoder& d, int secondPassTolerance) {
    return ColourRange::Of(DarkValue(d.candidate), d.search.pass == 2 ? secondPassTolerance : 0);
}

inline bool Inside(const WorkingImage& image, int row, int column) {
    return row >= 0 && column >= 0 && row < image.height && column < image.width;
}

// The pixel under a point, or -1 outside the image.
inline int PixelAt(const WorkingImage& image, Point p) {
    if (!(p.row >= 0.0f && p.column >= 0.0f)) return -1;
    const int row = static_cast<int>(p.row);
    const int column = static_cast<int>(p.column);
    return Inside(image, row, column) ? image.At(row, column) : -1;
}

// The pixel under a point clamped into the image.
inline int PixelClamped(const WorkingImage& image, float row, float column) {
    const int r = std::clamp(static_cast<int>(std::floor(row)), 0, image.height - 1);
    const int c = std::clamp(static_cast<int>(std::floor(column)), 0, image.width - 1);
    return image.At(r, c);
}

struct LineCount {
    int count;     // samples of the colour
    float spread;  // 100 x variance of the colour changes' positions / n^2 (0 without changes)
};

namespace detail {

// CountAlongLine's loop; `kClip` checks every position against the image.
template <bool kClip>
LineCount CountFixedPoint(const WorkingImage& image, int64_t row, int64_t column, int64_t rowStep, int64_t columnStep,
                          int n, ColourRange colour, int enough) {
    const uint64_t height = static_cast<uint64_t>(image.height);
    const uint64_t width = static_cast<uint64_t>(image.width);
    unsigned char* const* rows = image.rows.data();
    if (colour.high < colour.low) return {0, 0.0f};  // nothing matches
    const unsigned span = static_cast<unsigned>(colour.high - colour.low);
    auto matches = [&](int64_t atRow, int64_t atColumn) {
        const int64_t r = atRow >> 16;
        const int64_t c = atColumn >> 16;
        return (!kClip || (static_cast<uint64_t>(r) < height && static_cast<uint64_t>(c) < width)) &&
               static_cast<unsigned>(rows[static_cast<size_t>(r)][c] - colour.low) <= span;
    };
    int count = 0;
    int changes = 0;
    int64_t sum = 0;
    int64_t squares = 0;
    // The first sample's own value: no change is counted at it.
    bool previous = n > 0 && matches(row, column);
    for (int i = 0; i < n; ++i, row += rowStep, column += columnStep) {
        const bool match = matches(row, column);
        count += match;
        if (count == enough) return {count, 0.0f};
        if (match != previous) {
            ++changes;
            sum += i;
            squares += static_cast<int64_t>(i) * i;
        }
        previous = match;
    }
    float spread = 0.0f;
    if (changes > 0 && n > 0) {
        const double mean = static_cast<double>(sum) / changes;
        spread = static_cast<float>(100.0 * (static_cast<double>(squares) / changes - mean * mean) / (static_cast<double>(n) * n));
    }
    return {count, spread};
}

}  // namespace detail

// `n` samples from `start` in steps of `step`. Counting stops early once
// `enough` samples of the colour were seen (the spread is then not measured).
inline LineCount CountAlongLine(const WorkingImage& image, Point start, Point step, int n, ColourRange colour,
                                int enough = -1) {
    // Positions in 16.16 fixed point; the arithmetic shift floors.
    constexpr double kOne = 65536.0;
    const int64_t row = RoundToInt64(start.row * kOne);
    const int64_t column = RoundToInt64(start.column * kOne);
    const int64_t rowStep = RoundToInt64(step.row * kOne);
    const int64_t columnStep = RoundToInt64(step.column * kOne);
    // The positions move linearly: when the first and the last lie in the
    // image, so do all between, and the loop needs no clipping.
    auto inside = [&](int64_t r, int64_t c) {
        return static_cast<uint64_t>(r >> 16) < static_cast<uint64_t>(image.height) &&
               static_cast<uint64_t>(c >> 16) < static_cast<uint64_t>(image.width);
    };
    // (The limits keep the last position's arithmetic far from overflow.)
    const bool unclipped = n > 0 && n < (1 << 20) && std::abs(rowStep) < (int64_t{1} << 32) &&
                           std::abs(columnStep) < (int64_t{1} << 32) && inside(row, column) &&
                           inside(row + (n - 1) * rowStep, column + (n - 1) * columnStep);
    if (unclipped) {
        return detail::CountFixedPoint<false>(image, row, column, rowStep, columnStep, n, colour, enough);
    }
    return detail::CountFixedPoint<true>(image, row, column, rowStep, columnStep, n, colour, enough);
}

}  // namespace symdec::dm
