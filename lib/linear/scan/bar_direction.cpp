// Bar-like activity on coarse lines, run segmentation, the direction of the
// bars, and the scan line laid across them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "common/sse2.h"
#include "linear/scan/scan_line.h"

namespace symdec::linear {

int histogramContrast(const int* histogram, int n, int darkest, int lightest) {
    int low = darkest;
    for (int count = 0; low < lightest; ++low) {
        count += histogram[low];
        if (8 * count > n) break;
    }
    int high = lightest;
    for (int count = 0; high > darkest; --high) {
        count += histogram[high];
        if (8 * count > n) break;
    }
    return (high - low) * 3 / 10;
}

namespace {

// The monotone-stretch state of a coarse line just before pixel `start`:
// the previous value, the direction of the last change (-1, 0, 1) and the
// value where the current monotone stretch began.
struct Stretch {
    int previous;
    int direction;
    int runStart;
};

Stretch stretchBefore(const unsigned char* line, int from, int start) {
    if (start <= from) return {line[from], 0, line[from]};
    Stretch t{line[start - 1], 0, line[start - 1]};
    int i = start - 1;
    while (i > from && line[i - 1] == line[i]) --i;
    if (i == from) return t;
    t.direction = line[i] > line[i - 1] ? 1 : -1;
    while (i > from && (t.direction > 0 ? line[i - 1] <= line[i] : line[i - 1] >= line[i])) --i;
    t.runStart = line[i];
    return t;
}

// The walk of trackWindow: the previous value, the latest nonzero step
// (its sign is the direction of the stretch in progress), the absolute steps
// travelled, their sum at the latest reversal, and the reversals.
struct Swings {
    int previous;
    int lastStep;
    int travelled;
    int completed = 0;
    int reversals = 0;
};

// One value of the walk, without branches: with noise, reversals are
// unpredictable.
void trackValue(Swings& w, int v) {
    const int step = v - w.previous;
    const int reversed = (step * w.lastStep) >> 31;  // all ones when the signs differ
    w.completed = reversed ? w.travelled : w.completed;
    w.reversals -= reversed;
    w.travelled += std::abs(step);
    w.lastStep = step != 0 ? step : w.lastStep;
    w.previous = v;
}

#ifdef SYMDEC64_SSE2
// Sixteen values line[i .. i + 15] of the walk at once, line[i - 1] being
// w.previous. A reversal is a step whose sign opposes that of the latest
// nonzero step before it, which each lane takes from the lanes below it
// (zero steps pass the sign on). `reversals` gathers the reversals in its
// two 64-bit halves.
void trackSixteen(Swings& w, const unsigned char* line, int i, __m128i& reversals) {
    // Bytes 0xFF below lane r, from offset 16 - r.
    alignas(16) static constexpr unsigned char kBelow[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const __m128i zero = _mm_setzero_si128();
    const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i - 1));
    const __m128i rise = _mm_subs_epu8(current, before), fall = _mm_subs_epu8(before, current);
    const __m128i sign = _mm_sub_epi8(_mm_cmpeq_epi8(rise, zero), _mm_cmpeq_epi8(fall, zero));  // -1, 0, 1
    // Latest nonzero sign up to each lane, then up to the lane below.
    __m128i latest = sign;
    latest = _mm_or_si128(latest, _mm_and_si128(_mm_cmpeq_epi8(latest, zero), _mm_slli_si128(latest, 1)));
    latest = _mm_or_si128(latest, _mm_and_si128(_mm_cmpeq_epi8(latest, zero), _mm_slli_si128(latest, 2)));
    latest = _mm_or_si128(latest, _mm_and_si128(_mm_cmpeq_epi8(latest, zero), _mm_slli_si128(latest, 4)));
    latest = _mm_or_si128(latest, _mm_and_si128(_mm_cmpeq_epi8(latest, zero), _mm_slli_si128(latest, 8)));
    const int carried = (w.lastStep > 0) - (w.lastStep < 0);
    latest = _mm_or_si128(latest, _mm_and_si128(_mm_cmpeq_epi8(latest, zero), _mm_set1_epi8(static_cast<char>(carried))));
    const __m128i below = _mm_or_si128(_mm_slli_si128(latest, 1), _mm_cvtsi32_si128(carried & 0xFF));
    const __m128i reversed =
        _mm_andnot_si128(_mm_cmpeq_epi8(sign, zero), _mm_cmpeq_epi8(_mm_add_epi8(sign, below), zero));
    reversals = _mm_add_epi64(reversals, _mm_sad_epu8(_mm_and_si128(reversed, _mm_set1_epi8(1)), zero));
    const __m128i steps = _mm_or_si128(rise, fall);
    if (const int mask = _mm_movemask_epi8(reversed)) {
        const int lane = std::bit_width(static_cast<unsigned>(mask)) - 1;
        const __m128i beforeLane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBelow + 16 - lane));
        const __m128i sum = _mm_sad_epu8(_mm_and_si128(steps, beforeLane), zero);
        w.completed = w.travelled + _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
    }
    const __m128i sum = _mm_sad_epu8(steps, zero);
    w.travelled += _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
    w.lastStep = static_cast<signed char>(_mm_extract_epi16(latest, 7) >> 8);
    w.previous = line[i + 15];
}
#endif

// Sum of swings and number of direction reversals over start..end. A swing
// is the rise or fall of a monotone stretch that a reversal completes, and
// such a stretch rises or falls by the sum of its absolute steps: the swings
// add up to the absolute steps travelled from the start of the stretch in
// progress before `start` up to the latest reversal, the sum kept at each
// reversal.
void trackWindow(const unsigned char* line, int start, int end, Stretch t, int& activity, int& extrema) {
    Swings w{t.previous, t.direction, std::abs(t.previous - t.runStart)};
    int i = start;
#ifdef SYMDEC64_SSE2
    // From the second value on, the previous value is the pixel before.
    if (i <= end) trackValue(w, line[i++]);
    __m128i reversals = _mm_setzero_si128();
    for (; i + 15 <= end; i += 16) trackSixteen(w, line, i, reversals);
    w.reversals += _mm_cvtsi128_si32(reversals) + _mm_cvtsi128_si32(_mm_srli_si128(reversals, 8));
#endif
    for (; i <= end; ++i) trackValue(w, line[i]);
    activity += w.completed;
    extrema += w.reversals;
}

// Contrast c is at least 5 only where the 12.5 % and 87.5 % levels lie at
// least 17 grey levels apart, so a window whose whole range is narrower
// has no activity.
constexpr int kLeastContrastRange = 17;

// Grey histogram of line[start..end] into s.histogram[darkest..lightest].
// Two interleaved counter banks keep runs of equal pixels from waiting on
// each other's increments; they are zero between windows, only the range
// used being cleared afterwards.
void fillHistogram(LinearDecoderState& s, const unsigned char* line, int start, int end, int darkest,
                   int lightest) {
    int (&banks)[2][256] = s.histogramBanks;
    int i = start;
    for (; i + 1 <= end; i += 2) {
        ++banks[0][line[i]];
        ++banks[1][line[i + 1]];
    }
    if (i == end) ++banks[0][line[i]];
    for (int g = darkest; g <= lightest; ++g) {
        s.histogram[g] = banks[0][g] + banks[1][g];
        banks[0][g] = banks[1][g] = 0;
    }
}

// Copies column x of rows first..first + n - 1 to out[0..n - 1], four
// pixels per pass: the loop overhead would otherwise outweigh the copy.
void gatherColumn(const unsigned char* const* rows, int x, int first, int n, unsigned char* out) {
    const unsigned char* const* row = rows + first;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        out[i] = row[i][x];
        out[i + 1] = row[i + 1][x];
        out[i + 2] = row[i + 2][x];
        out[i + 3] = row[i + 3][x];
    }
    for (; i < n; ++i) out[i] = row[i][x];
}

int scanWindowsAlong(LinearDecoderState& s, const unsigned char* line, int from, int to, int windowLength) {
    WindowTable& w = s.windows;
    int largest = 0;
    for (int start = from; start <= to && w.count < kWindowsPerLine; start += windowLength) {
        const int end = std::min(to, start + windowLength - 1);
        const int k = w.count++;
        w.contrast[k] = w.extrema[k] = w.activity[k] = 0;
        unsigned char darkest = 255, lightest = 0;
        for (int i = start; i <= end; ++i) {
            darkest = std::min(darkest, line[i]);
            lightest = std::max(lightest, line[i]);
        }
        if (lightest - darkest < kLeastContrastRange) continue;
        fillHistogram(s, line, start, end, darkest, lightest);
        // A window without contrast has no activity, whatever its swings;
        // only the others are tracked.
        w.contrast[k] = histogramContrast(s.histogram, end - start + 1, darkest, lightest);
        if (w.contrast[k] < 5) continue;
        int activity = 0, extrema = 0;
        trackWindow(line, start, end, stretchBefore(line, from, start), activity, extrema);
        w.extrema[k] = extrema;
        w.activity[k] = extrema < 2 ? 0 : activity;
        largest = std::max(largest, w.activity[k]);
    }
    for (int k = 0; k < w.count; ++k)
        if (2 * w.activity[k] <= largest || w.extrema[k] < 3) w.activity[k] = 0;
    return w.count;
}

}  // namespace

int scanWindows(LinearDecoderState& s, int position, int from, int to, int windowLength,
                bool horizontal) {
    s.windows.count = 0;
    if (to < from || windowLength < 1) return 0;
    if (horizontal) return scanWindowsAlong(s, s.rows[position], from, to, windowLength);
    // An image column is gathered once, then read like a row.
    unsigned char* column = s.columnBuffer;
    gatherColumn(s.rows, position, from, to - from + 1, column + from);
    s.gatheredColumn = position;
    s.gatheredFrom = from;
    s.gatheredTo = to;
    return scanWindowsAlong(s, column, from, to, windowLength);
}

namespace {

void appendRun(RunList& runs, int start, int length, bool dark, int extreme) {
    if (runs.count >= kMaxRuns) return;
    runs.start[runs.count] = start;
    runs.length[runs.count] = length;
    runs.dark[runs.count] = dark ? 1 : 0;
    runs.extreme[runs.count] = static_cast<uint8_t>(extreme);
    ++runs.count;
}

// Sixteen pixels line[i .. i + 15] with their steps from line[i - 1] on:
// the darkest and lightest, and the steepest rise and fall with the first
// pixel (0..15) where each occurs.
struct SixteenPixels {
    int darkest = 255, lightest = 0;
    int rise = 0, riseAt = 0;
    int fall = 0, fallAt = 0;
};

#ifdef SYMDEC64_SSE2
// The largest of sixteen bytes, and the first lane that holds it.
int largestByte(__m128i v, int* lane) {
    __m128i m = _mm_max_epu8(v, _mm_srli_si128(v, 8));
    m = _mm_max_epu8(m, _mm_srli_si128(m, 4));
    m = _mm_max_epu8(m, _mm_srli_si128(m, 2));
    m = _mm_max_epu8(m, _mm_srli_si128(m, 1));
    const int largest = _mm_cvtsi128_si32(m) & 0xFF;
    if (lane) {
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(largest))));
        *lane = std::countr_zero(static_cast<unsigned>(mask));
    }
    return largest;
}
#endif

SixteenPixels sixteenPixels(const unsigned char* line, int i) {
    SixteenPixels q;
#ifdef SYMDEC64_SSE2
    const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i - 1));
    q.lightest = largestByte(current, nullptr);
    q.darkest = 255 - largestByte(_mm_xor_si128(current, _mm_set1_epi8(static_cast<char>(0xFF))), nullptr);
    q.rise = largestByte(_mm_subs_epu8(current, before), &q.riseAt);
    q.fall = largestByte(_mm_subs_epu8(before, current), &q.fallAt);
#else
    for (int k = 0; k < 16; ++k) {
        const int step = line[i + k] - line[i + k - 1];
        if (step > q.rise) q.rise = step, q.riseAt = k;
        if (-step > q.fall) q.fall = -step, q.fallAt = k;
        q.darkest = std::min<int>(q.darkest, line[i + k]);
        q.lightest = std::max<int>(q.lightest, line[i + k]);
    }
#endif
    return q;
}

// Each run is followed in u = +grey (dark run) or -grey (light run), so that
// it always ends with a rise of u more than the hysteresis above its
// minimum. Besides the run's minimum and steepest rise, the walk keeps what
// happened after that rise (the largest u and the steepest fall), which is
// what the next run starts from.
struct Run {
    int sign;       // +1 dark, -1 light
    int minimum;    // least u since the boundary
    int rise = 0;   // steepest rise of u since the boundary, and where
    int risePos = 0;
    int maximum = 0;  // largest u since risePos
    int fall = 0;     // steepest fall of u since risePos, and where
    int fallPos = 0;
};

// Follows `run` (of sign kSign) from sample i, u at i - 1 being `previous`,
// to the sample where it ends, or to n. Returns that sample; `previous` is
// then u there.
template <int kSign>
int followRun(const unsigned char* line, int i, int n, int boundary, int hysteresis, Run& run, int& previous) {
    int minimum = run.minimum, rise = run.rise, risePos = run.risePos;
    int maximum = run.maximum, fall = run.fall, fallPos = run.fallPos;
    int last = previous;
    for (; i < n; ++i) {
        const int v = kSign * static_cast<int>(line[i]), step = v - last;
        last = v;
        minimum = std::min(minimum, v);
        if (step > rise) {
            rise = step, risePos = i, maximum = v, fall = 0, fallPos = i;
        } else {
            maximum = std::max(maximum, v);
            if (-step > fall) fall = -step, fallPos = i;
        }
        if (v > minimum + hysteresis && risePos > boundary) break;
    }
    run = Run{kSign, minimum, rise, risePos, maximum, fall, fallPos};
    previous = last;
    return i;
}

}  // namespace

int segmentRuns(LinearDecoderState& s, RunList& runs, int from, int to, int position,
                int hysteresis, bool horizontal) {
    runs.count = 0;
    if (to < from) return 0;
    // Image columns are read from a copy, so that the re-reads after each
    // run boundary cost little: the one the window scan gathered, or a new
    // one.
    const unsigned char* line = nullptr;
    const int n = to - from + 1;
    if (horizontal) {
        line = s.rows[position] + from;
    } else if (position == s.gatheredColumn && from >= s.gatheredFrom && to <= s.gatheredTo) {
        line = s.columnBuffer + from;
    } else {
        gatherColumn(s.rows, position, from, n, s.lineBuffer);
        line = s.lineBuffer;
    }
    // Until the first run ends, the colour is unknown: both steepest steps
    // since the start are tracked.
    int low = line[0], high = line[0];
    int bestRise = 0, bestRisePos = 0, bestFall = 0, bestFallPos = 0;
    int i = 1;
    // A stretch that stays within the hysteresis for sixteen pixels is
    // likely to go on doing so: it is then passed sixteen pixels at once.
    for (int trial = i + 16; i < n && high - low <= hysteresis; ++i) {
        if (i >= trial && i + 16 <= n) {
            const SixteenPixels q = sixteenPixels(line, i);
            if (std::max(high, q.lightest) - std::min(low, q.darkest) <= hysteresis) {
                low = std::min(low, q.darkest);
                high = std::max(high, q.lightest);
                if (q.rise > bestRise) bestRise = q.rise, bestRisePos = i + q.riseAt;
                if (q.fall > bestFall) bestFall = q.fall, bestFallPos = i + q.fallAt;
                i += 15;
                continue;
            }
            trial = i + 16;
        }
        const int step = line[i] - line[i - 1];
        if (step > bestRise) bestRise = step, bestRisePos = i;
        if (-step > bestFall) bestFall = -step, bestFallPos = i;
        low = std::min(low, static_cast<int>(line[i]));
        high = std::max(high, static_cast<int>(line[i]));
    }
    if (high - low <= hysteresis) {
        appendRun(runs, from, n, false, high);
        return runs.count;
    }
    // The larger step so far tells the colour of the first run.
    bool dark = bestRise >= bestFall;
    int boundary = dark ? bestRisePos : bestFallPos;
    const auto [firstDarkest, firstLightest] = std::minmax_element(line, line + boundary);
    appendRun(runs, from, boundary, dark, dark ? *firstDarkest : *firstLightest);
    dark = !dark;

    auto u = [&](const Run& r, int k) { return r.sign * static_cast<int>(line[k]); };
    // A run whose steepest rise so far, `rise`, lies at `start`, followed
    // up to `upTo`.
    auto begin = [&](int sign, int start, int rise, int upTo) {
        Run r{sign, sign * static_cast<int>(line[start])};
        r.rise = rise;
        r.risePos = r.fallPos = start;
        r.maximum = r.minimum;
        for (int k = start + 1; k <= upTo; ++k) {
            const int v = u(r, k), step = v - u(r, k - 1);
            r.minimum = std::min(r.minimum, v);
            if (step > r.rise) {
                r.rise = step, r.risePos = k, r.maximum = v, r.fall = 0, r.fallPos = k;
            } else {
                r.maximum = std::max(r.maximum, v);
                if (-step > r.fall) r.fall = -step, r.fallPos = k;
            }
        }
        return r;
    };
    Run run = begin(dark ? 1 : -1, boundary, 0, i - 1);
    int previous = u(run, i - 1);  // u at i - 1, in the current run's sign
    for (;; ++i) {
        i = run.sign > 0 ? followRun<1>(line, i, n, boundary, hysteresis, run, previous)
                         : followRun<-1>(line, i, n, boundary, hysteresis, run, previous);
        if (i >= n) break;
        // The run ends at its steepest rise; the next one, seen in -u, has
        // its minimum and steepest rise from what followed that rise.
        appendRun(runs, from + boundary, run.risePos - boundary, run.sign > 0, run.sign * run.minimum);
        boundary = run.risePos;
        Run next = begin(-run.sign, run.fallPos, run.fall, i);
        next.minimum = -run.maximum;
        run = next;
        previous = -previous;
    }
    appendRun(runs, from + boundary, n - boundary, run.sign > 0, run.sign * run.minimum);
    return runs.count;
}

namespace {

int lengthTolerance(int length) { return length < 2 ? 0 : (length < 8 ? 1 : 2); }

// Direction from the shift of matching runs on a neighbouring line at
// offset `side` (wide elements): the strong runs s.runs[2] against all runs
// of the neighbour.
BarDirection matchNeighbour(LinearDecoderState& s, int from, int to, int position,
                            bool horizontal, int contrast, int side) {
    const int lines = horizontal ? s.height : s.width;
    const int neighbour = position + side;
    if (neighbour < 0 || neighbour >= lines) return {};
    segmentRuns(s, s.runs[1], from, to, neighbour, contrast, horizontal);
    return matchRunShift(s, s.runs[2], s.runs[1], position, horizontal, side);
}

// The choice of the direction test. A window that only grazes a symbol has
// a contrast near the noise level, so its runs are mostly noise, and among
// many noise runs a few always shift alike by chance; each such direction
// costs a full scan-line attempt. Only runs that swing more than twice the
// window's contrast from a neighbouring run are therefore matched: bars
// swing about three times the contrast of a window they fill, and far more
// in a window they merely graze, while noise runs barely exceed it.
int keepStrongRuns(const RunList& runs, int contrast, RunList& strong) {
    strong.count = 0;
    const int least = 2 * contrast;
    for (int k = 0; k < runs.count; ++k) {
        const int before = k > 0 ? std::abs(runs.extreme[k] - runs.extreme[k - 1]) : 0;
        const int after = k + 1 < runs.count ? std::abs(runs.extreme[k] - runs.extreme[k + 1]) : 0;
        if (std::max(before, after) <= least) continue;
        const int i = strong.count++;
        strong.start[i] = runs.start[k];
        strong.length[i] = runs.length[k];
        strong.dark[i] = runs.dark[k];
        strong.extreme[i] = runs.extreme[k];
    }
    return strong.count;
}

}  // namespace

BarDirection matchRunShift(const LinearDecoderState& s, const RunList& main, const RunList& other, int position,
                           bool horizontal, int side) {
    constexpr int kMaxPairs = 300;
    int shift[kMaxPairs];
    int mainRun[kMaxPairs];
    int pairs = 0;
    const int reach = std::abs(side);
    int first = 0;
    for (int i = 0; i < main.count && pairs < kMaxPairs; ++i) {
        while (first < other.count && other.start[first] < main.start[i] - reach) ++first;
        for (int j = first; j < other.count && other.start[j] <= main.start[i] + reach; ++j) {
            if (other.dark[j] != main.dark[i]) continue;
            if (std::abs(other.length[j] - main.length[i]) > lengthTolerance(main.length[i]))
                continue;
            shift[pairs] = other.start[j] - main.start[i];
            mainRun[pairs] = i;
            if (++pairs == kMaxPairs) break;
        }
    }
    // The largest group of pairs whose shifts agree within 2 pixels.
    int bestSeed = -1, bestSize = 0;
    for (int k = 0; k < pairs; ++k) {
        int size = 0;
        for (int m = 0; m < pairs; ++m)
            if (shift[m] >= shift[k] && shift[m] <= shift[k] + 2) ++size;
        if (size > bestSize) bestSize = size, bestSeed = k;
        if (3 * bestSize > 2 * pairs) break;
    }
    const bool pharmacodeAlone = s.options.singleSymbology == kPharmacode;
    const int needed = (pharmacodeAlone && main.count < 5) ? 2 : 3;
    if (bestSize <= needed) return {};
    long sum = 0;
    int middle = -1;
    for (int m = 0, seen = 0; m < pairs; ++m) {
        if (shift[m] < shift[bestSeed] || shift[m] > shift[bestSeed] + 2) continue;
        sum += shift[m];
        if (seen++ == bestSize / 2) middle = mainRun[m];
    }
    const double d = (side > 0 ? 1.0 : -1.0) * static_cast<double>(sum) / bestSize;
    const int along = main.start[middle];
    BarDirection result;
    result.found = true;
    if (horizontal) {
        result.point = {along, position};
        result.vx = -reach;
        result.vy = d;
    } else {
        result.point = {position, along};
        result.vx = -d;
        result.vy = reach;
    }
    return result;
}

namespace {

// Direction from image gradients at the run starts (narrow elements).
BarDirection gradientDirection(LinearDecoderState& s, int from, int to, int position,
                               bool horizontal, int contrast) {
    s.narrowElements = true;
    const int lines = horizontal ? s.height : s.width;
    const int along = horizontal ? s.width : s.height;
    // p(across, along) in the frame of a row line.
    auto p = [&](int across, int at) {
        across = std::clamp(across, 0, lines - 1);
        at = std::clamp(at, 0, along - 1);
        return horizontal ? static_cast<int>(s.rows[across][at])
                          : static_cast<int>(s.rows[at][across]);
    };
    int votes[4] = {}, sumGx[4] = {}, sumGy[4] = {};
    const RunList* last = &s.runs[0];
    for (int k = 0; k < 3; ++k) {
        RunList& runs = s.runs[k];
        if (k > 0) {
            const int line = position + (k == 1 ? -1 : 1);
            if (line < 0 || line >= lines) continue;
            if (segmentRuns(s, runs, from, to, line, contrast, horizontal) < 3) continue;
            last = &runs;
        }
        for (int r = 1; r < runs.count; ++r) {
            const int x = runs.start[r];
            const int y = position;
            const int a = p(y, x), b = p(y, x + 1), c = p(y + 1, x), d = p(y + 1, x + 1);
            int gx = (b + d) - (a + c);
            int gy = (c + d) - (a + b);
            if (runs.length[r] == 1) {
                gx *= 3;
                gy *= 3;
            } else {
                gx += b - p(y, x - 1);
                gy += c - p(y - 1, x);
            }
            if (gy < 0) gx = -gx, gy = -gy;
            int cls;
            if (gx > 0 && gx >= gy) cls = 0;
            else if (gx > 0) cls = 1;
            else if (-gx < gy) cls = 2;
            else cls = 3;
            ++votes[cls];
            sumGx[cls] += gx;
            sumGy[cls] += gy;
        }
    }
    int best = 0;
    for (int cls = 1; cls < 4; ++cls)
        if (votes[cls] > votes[best]) best = cls;
    if (votes[best] <= 15) return {};
    const double gx = static_cast<double>(sumGx[best]) / votes[best];
    const double gy = static_cast<double>(sumGy[best]) / votes[best];
    const int at = last->start[last->count / 2];
    BarDirection result;
    result.found = true;
    if (horizontal) {
        result.point = {at, position};
        result.vx = gx;
        result.vy = gy;
    } else {
        result.point = {position, at};
        result.vx = gy;
        result.vy = gx;
    }
    return result;
}

}  // namespace

BarDirection estimateBarDirection(LinearDecoderState& s, int from, int to, int position,
                                  bool horizontal, int contrast) {
    s.narrowElements = false;
    const int runs = segmentRuns(s, s.runs[0], from, to, position, contrast, horizontal);
    if (runs < 3) return {};
    if (4 * runs <= to - from + 1) {
        if (keepStrongRuns(s.runs[0], contrast, s.runs[2]) < 3) return {};
        const int step = s.options.scanLineDistance;
        BarDirection d = matchNeighbour(s, from, to, position, horizontal, contrast, -step);
        if (!d.found) d = matchNeighbour(s, from, to, position, horizontal, contrast, step);
        return d;
    }
    return gradientDirection(s, from, to, position, horizontal, contrast);
}

bool layScanLine(LinearDecoderState& s, Point point, double vx, double vy) {
    const int w = s.width, h = s.height;
    if (std::fabs(vx) < 0.9) {
        s.scanStart = {point.x, 0};
        s.scanEnd = {point.x, h - 1};
        return h > 1;
    }
    if (std::fabs(vy) < 0.9) {
        s.scanStart = {0, point.y};
        s.scanEnd = {w - 1, point.y};
        return w > 1;
    }
    Point hits[4];
    int count = 0;
    auto add = [&](double x, double y) {
        const long rx = std::lround(x), ry = std::lround(y);
        if (rx < 0 || rx > w - 1 || ry < 0 || ry > h - 1) return;
        hits[count++] = {static_cast<int>(rx), static_cast<int>(ry)};
    };
    add(0, point.y + (0 - point.x) * vy / vx);
    add(w - 1, point.y + (w - 1 - point.x) * vy / vx);
    add(point.x + (0 - point.y) * vx / vy, 0);
    add(point.x + (h - 1 - point.y) * vx / vy, h - 1);
    int bestA = -1, bestB = -1, bestSpan = 0;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b) {
            const int span = std::max(std::abs(hits[a].x - hits[b].x),
                                      std::abs(hits[a].y - hits[b].y));
            if (span > bestSpan) bestSpan = span, bestA = a, bestB = b;
        }
    if (bestA < 0) return false;
    Point a = hits[bestA], b = hits[bestB];
    // The profile runs along (vx, vy).
    if ((b.x - a.x) * vx + (b.y - a.y) * vy < 0) std::swap(a, b);
    s.scanStart = a;
    s.scanEnd = b;
    return true;
}

}  // namespace symdec::linear
