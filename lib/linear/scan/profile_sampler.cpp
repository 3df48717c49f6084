// Grey-level profiles along scan lines. Every sample is scaled to
// grey x 5 x L so that both samplers and the grading share one unit.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/sse2.h"
#include "linear/scan/scan_line.h"

// The diagonal sampler's loop runs short of registers once the compiler
// inlines it into its only caller.
#if defined(_MSC_VER)
#define SYMDEC64_OUT_OF_LINE __declspec(noinline)
#else
#define SYMDEC64_OUT_OF_LINE __attribute__((noinline))
#endif

namespace symdec::linear {
namespace {

bool onBorder(const LinearDecoderState& s, int x, int y) {
    return x == 0 || y == 0 || x == s.width - 1 || y == s.height - 1;
}

void finishProfile(LinearDecoderState& s, int count, int length) {
    Profile& p = s.profile;
    p.count = count;
    p.length = length;
    p.startsOnBorder = count > 0 && onBorder(s, p.x[0], p.y[0]);
    p.endsOnBorder = count > 0 && onBorder(s, p.x[count - 1], p.y[count - 1]);
}

// Lines at least about 10 degrees from both axes that lie near a diagonal
// (or carry narrow elements) are sampled along a 4-connected path with a
// five-point sum across the line.
bool useDiagonalSampler(const LinearDecoderState& s, int dx, int dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    if (9 * dx > 50 * dy || 9 * dy > 50 * dx) return false;
    return (3 * dx < 4 * dy && 3 * dy < 4 * dx) || s.narrowElements;
}

// Samples `count` pixels of `row` from column x in steps of `step` (+1 or
// -1) into value (grey x scale), px and py.
void sampleRowRun(const unsigned char* row, int x, int step, int count, int scale, int y, int* value, int* px,
                  int* py) {
    int k = 0;
#ifdef SYMDEC64_SSE2
    // Eight samples per pass: the 16-bit products' low and high halves
    // interleave into the 32-bit values (scale stays below 2^16).
    static_assert(5 * (kMaxEdges - 1) < 65536);
    const __m128i zero = _mm_setzero_si128();
    const __m128i scale16 = _mm_set1_epi16(static_cast<short>(scale));
    const __m128i rowIndex = _mm_set1_epi32(y);
    const __m128i advance = _mm_set1_epi32(4 * step);
    __m128i columns = _mm_setr_epi32(x, x + step, x + 2 * step, x + 3 * step);
    for (; k + 8 <= count; k += 8) {
        const unsigned char* p = row + (step > 0 ? x + k : x - k - 7);
        __m128i grey = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        if (step < 0) {
            grey = _mm_shufflelo_epi16(grey, _MM_SHUFFLE(0, 1, 2, 3));
            grey = _mm_shufflehi_epi16(grey, _MM_SHUFFLE(0, 1, 2, 3));
            grey = _mm_shuffle_epi32(grey, _MM_SHUFFLE(1, 0, 3, 2));
        }
        const __m128i low = _mm_mullo_epi16(grey, scale16);
        const __m128i high = _mm_mulhi_epu16(grey, scale16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(value + k), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(value + k + 4), _mm_unpackhi_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + k), columns);
        columns = _mm_add_epi32(columns, advance);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + k + 4), columns);
        columns = _mm_add_epi32(columns, advance);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(py + k), rowIndex);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(py + k + 4), rowIndex);
    }
#endif
    for (; k < count; ++k) {
        const int column = x + k * step;
        value[k] = row[column] * scale;
        px[k] = column;
        py[k] = y;
    }
}

// Bresenham line of L' = min(L, kMaxEdges - 1) steps, one pixel per sample.
int sampleAxis(LinearDecoderState& s, Point a, Point b) {
    Profile& p = s.profile;
    const auto inside = [&](Point q) { return q.x >= 0 && q.y >= 0 && q.x < s.width && q.y < s.height; };
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int length = std::min(std::max(std::abs(dx), std::abs(dy)), kMaxEdges - 1);
    // The line stays inside the bounding box of its end points.
    if (length < 1 || !inside(a) || !inside(b)) return 0;
    const int scale = 5 * length;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int stepMajor = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int stepMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int* value = p.value;
    int* px = p.x;
    int* py = p.y;
    if (xMajor && 8 * minor <= major) {
        // Along or close to a row, the samples between two minor steps lie
        // side by side on one image row, eight or more of them.
        int error = major / 2;
        int x = a.x, y = a.y;
        for (int k = 0; k <= length;) {
            const int run = std::min(minor == 0 ? length + 1 : error / minor + 1, length + 1 - k);
            sampleRowRun(s.rows[y], x, stepMajor, run, scale, y, value + k, px + k, py + k);
            k += run;
            x += run * stepMajor;
            error += major - run * minor;
            y += stepMinor;
        }
    } else if (xMajor) {
        // Nearer a diagonal: the row changes only at the minor steps, and
        // the step after the last sample (which may leave the image) is not
        // taken.
        int error = major / 2;
        int x = a.x, y = a.y;
        const unsigned char* row = s.rows[y];
        for (int k = 0;; ++k, x += stepMajor) {
            value[k] = row[x] * scale;
            px[k] = x;
            py[k] = y;
            if (k == length) break;
            error -= minor;
            if (error < 0) {
                error += major;
                y += stepMinor;
                row = s.rows[y];
            }
        }
    } else {
        int error = major / 2;
        int x = a.x, y = a.y;
        for (int k = 0; k <= length; ++k, y += stepMajor) {
            value[k] = s.rows[y][x] * scale;
            px[k] = x;
            py[k] = y;
            error -= minor;
            if (error < 0) {
                error += major;
                x += stepMinor;
            }
        }
    }
    finishProfile(s, length + 1, length);
    return length + 1;
}

// 4-connected path from a to b; each sample away from the border sums the
// path pixel and, on both sides, the grey values one and two pixels across
// the line: k pixels along the line's minor axis and k x slope back along its
// major axis, interpolated between the two pixels there.
SYMDEC64_OUT_OF_LINE int sampleDiagonal(LinearDecoderState& s, Point a, Point b) {
    Profile& p = s.profile;
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const int length = std::max(adx, ady);
    const int count = adx + ady + 1;
    if (length < 1 || count > kMaxSamples) return 0;
    const int w = s.width, h = s.height;
    const bool xMajor = adx >= ady;
    // Side point k (k = 1, 2) on the positive side: minor + k, major + shift[k]
    // with the shift split into a near and a far pixel, integer weights
    // totalling L.
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const double slope = static_cast<double>(std::min(adx, ady)) / length;
    // Moving +1 along the minor axis, the normal moves back along the major
    // axis by the slope (in the sense that keeps it perpendicular).
    const int back = -majorSign * minorSign;
    int nearShift[2], farShift[2], nearWeight[2], farWeight[2];
    for (int k = 0; k < 2; ++k) {
        const double shift = (k + 1) * slope;
        const int whole = static_cast<int>(shift);
        farWeight[k] = static_cast<int>(std::lround((shift - whole) * length));
        nearWeight[k] = length - farWeight[k];
        nearShift[k] = back * whole;
        farShift[k] = back * (whole + 1);
    }
    // The eight side taps as (x, y) offsets with their weights.
    struct Tap {
        int dx, dy, weight;
    };
    Tap taps[8];
    int t = 0;
    for (int side = -1; side <= 1; side += 2)
        for (int j = 0; j < 2; ++j) {
            const int minor = side * (j + 1);
            for (const auto& [shift, weight] : {std::pair{nearShift[j], nearWeight[j]},
                                                std::pair{farShift[j], farWeight[j]}})
                taps[t++] = xMajor ? Tap{side * shift, minor, weight} : Tap{minor, side * shift, weight};
        }
    unsigned char* const* rows = s.rows;
    auto pixel = [&](int x, int y) {
        return static_cast<int>(rows[std::clamp(y, 0, h - 1)][std::clamp(x, 0, w - 1)]);
    };
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int x = a.x, y = a.y;
    long error = 0;  // (x - a.x) * dy - (y - a.y) * dx
    for (int k = 0; k < count; ++k) {
        int v = rows[y][x] * length;
        if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
            v *= 5;
        } else if (x >= 3 && y >= 3 && x < w - 3 && y < h - 3) {
            for (const Tap& tap : taps) v += tap.weight * rows[y + tap.dy][x + tap.dx];
        } else {
            for (const Tap& tap : taps) v += tap.weight * pixel(x + tap.dx, y + tap.dy);
        }
        p.value[k] = v;
        p.x[k] = x;
        p.y[k] = y;
        if (k + 1 == count) break;
        // Step along the axis that keeps the path nearer the ideal line.
        const long errorX = error + static_cast<long>(sx) * dy;
        const long errorY = error - static_cast<long>(sy) * dx;
        const bool canX = x != b.x, canY = y != b.y;
        if (canX && (!canY || std::labs(errorX) <= std::labs(errorY))) {
            x += sx;
            error = errorX;
        } else {
            y += sy;
            error = errorY;
        }
    }
    finishProfile(s, count, length);
    return count;
}

int sampleSegment(LinearDecoderState& s, Point a, Point b, bool diagonalAllowed) {
    if (diagonalAllowed && useDiagonalSampler(s, b.x - a.x, b.y - a.y))
        return sampleDiagonal(s, a, b);
    return sampleAxis(s, a, b);
}

// Moves `from` away from `toward` along their digital line by up to `steps`
// pixels of the dominant axis, stopping before the image border is left.
Point extend(const LinearDecoderState& s, Point from, Point toward, int steps) {
    const int dx = from.x - toward.x, dy = from.y - toward.y;
    const int major = std::max(std::abs(dx), std::abs(dy));
    if (major == 0 || steps <= 0) return from;
    auto at = [&](int k) {
        return Point{from.x + static_cast<int>(std::lround(double(k) * dx / major)),
                     from.y + static_cast<int>(std::lround(double(k) * dy / major))};
    };
    auto inside = [&](Point p) { return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height; };
    // The points leave the image monotonically: bisect for the last one inside.
    if (inside(at(steps))) return at(steps);
    int good = 0, bad = steps;
    while (bad - good > 1) {
        const int mid = (good + bad) / 2;
        (inside(at(mid)) ? good : bad) = mid;
    }
    return at(good);
}

}  // namespace

int sampleProfile(LinearDecoderState& s) {
    s.profile.count = 0;
    return sampleSegment(s, s.scanStart, s.scanEnd, s.compositeState == 0);
}

int sampleBetween(LinearDecoderState& s, Point p0, Point p1, int before, int after) {
    s.profile.count = 0;
    constexpr int kNoExtension = 1 << 30;
    const int backward = (before & kNoExtension) ? 0 : 2 * std::min(before, kMaxImageSide);
    const int forward = 2 * std::min(after, kMaxImageSide);
    const Point a = extend(s, p0, p1, backward);
    const Point b = extend(s, p1, p0, forward);
    return sampleSegment(s, a, b, true);
}

}  // namespace symdec::linear
