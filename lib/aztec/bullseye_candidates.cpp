#include "aztec/bullseye_candidates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "common/sse2.h"

namespace symdec::aztec {
namespace {

constexpr int kDeepest = 253;   // saturation (odd: light); dark saturates at 252
constexpr uint8_t kFlooded = 255;
// Seeds are taken from the kSeedLevels deepest levels, none shallower than
// kShallowestSeed (the centre of a compact bullseye on a plain background).
constexpr int kSeedLevels = 3;
constexpr int kShallowestSeed = 3;
// How far the ring test looks from a candidate centre, in pixels.
constexpr int kMaxRingRun = 400;

#ifdef SYMDEC64_SSE2
// For each byte, the positions of its set bits, lowest first, one per byte
// of a word, and their count.
struct BitPositions {
    std::array<uint64_t, 256> positions{};
    std::array<uint8_t, 256> counts{};
};
constexpr BitPositions kBitPositions = [] {
    BitPositions table;
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((byte >> bit & 1) == 0) continue;
            table.positions[byte] |= static_cast<uint64_t>(bit) << (8 * table.counts[byte]++);
        }
    }
    return table;
}();

// Writes c + i for every set bit i of the byte `mask`, lowest first, from
// starts[n] on, and returns n plus their count. All eight slots are written
// whatever the count, so no branch depends on it.
int AppendStarts(unsigned mask, int c, int32_t* starts, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kBitPositions.positions[mask]));
    const __m128i offsets = _mm_unpacklo_epi8(packed, zero);
    const __m128i base = _mm_set1_epi32(c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(starts + n), _mm_add_epi32(_mm_unpacklo_epi16(offsets, zero), base));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(starts + n + 4), _mm_add_epi32(_mm_unpackhi_epi16(offsets, zero), base));
    return n + kBitPositions.counts[mask];
}
#endif

// Run k of a row covers columns starts[k] .. starts[k + 1] - 1; returns the
// number of runs. The thresholded pixels are 0 or 255, so columns XORed with
// their left neighbours leave 0xFF bytes exactly where a run starts; their
// top bits, one per start, are taken lowest first: sixteen columns at a time
// where SSE2 gathers them into a mask, then eight at a time in a word
// (little-endian: byte i is column c + i). The mask's starts are written
// eight at a time from a table: a loop over them mispredicted on their
// varying count. Those writes stay below starts[c + 16] (the run starts so
// far lie before column c), so within the row's w + 1 slots.
int FindRuns(const uint8_t* colour, int w, int32_t* starts) {
    static_assert(std::endian::native == std::endian::little);
    int n = 0;
    starts[n++] = 0;
    int c = 1;
#ifdef SYMDEC64_SSE2
    for (; c + 16 <= w; c += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + c));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + c - 1));
        const auto starts16 = static_cast<unsigned>(_mm_movemask_epi8(_mm_xor_si128(here, before)));
        n = AppendStarts(starts16 & 0xFF, c, starts, n);
        n = AppendStarts(starts16 >> 8, c + 8, starts, n);
    }
#endif
    for (; c + 8 <= w; c += 8) {
        uint64_t here, before;
        std::memcpy(&here, colour + c, 8);
        std::memcpy(&before, colour + c - 1, 8);
        for (uint64_t starts8 = (here ^ before) & 0x8080808080808080; starts8 != 0; starts8 &= starts8 - 1) {
            starts[n++] = c + std::countr_zero(starts8) / 8;
        }
    }
    for (; c < w; ++c) {
        if (colour[c] != colour[c - 1]) starts[n++] = c;
    }
    starts[n] = w;
    return n;
}

// The runs of one row: run k covers columns starts[k] .. starts[k + 1] - 1
// and has depth depths[k].
struct RowRuns {
    int32_t* starts;
    uint8_t* depths;
    int count = 0;
};

// Every run's smallest depth reached from the runs of the neighbouring row
// that share a column with it, into runs.depths; run k has parity
// firstBit ^ k (the binary plane's low bit: 0 dark, 1 light). A neighbour's
// depth is raised by one across a colour change. The two rows' run
// boundaries are merged in one pass: each step covers the columns up to the
// nearer end of the two current runs and moves past the run (or both runs)
// ending there. The step count is the row's only branch, where a loop over
// each run's neighbours mispredicted on their varying count. Both rows' last
// runs end at the row's width, so both end together. The depths are left
// unsaturated (at most kDeepest + 1).
void FromNeighbour(const RowRuns& neighbour, uint8_t firstBit, RowRuns& runs) {
    const int32_t* starts = runs.starts;
    const int32_t* neighbourStarts = neighbour.starts;
    const uint8_t* neighbourDepths = neighbour.depths;
    uint8_t* depths = runs.depths;
    const int n = runs.count;
    int k = 0, j = 0, smallest = kFlooded;
    while (k < n) {
        const int d = neighbourDepths[j];
        smallest = std::min(smallest, d + ((d ^ firstBit ^ k) & 1));
        depths[k] = static_cast<uint8_t>(smallest);
        // Sign bits, not comparisons, which the compiler may turn into
        // branches: 1 when this row's run ends first (or with the
        // neighbour's), and 1 when the neighbour's does.
        const int ahead = neighbourStarts[j + 1] - starts[k + 1];
        const int runEnds = ~(ahead >> 31);  // all ones or zero
        k += runEnds & 1;
        j += 1 + (-ahead >> 31);
        smallest |= runEnds & kFlooded;  // a new run starts from nothing
    }
}

// The downward sweep leaves a row's n run depths in the first n bytes of
// its depth row. When the row has room for 3n bytes and its columns fit 16
// bits, the starts of runs 1 .. n - 1 follow them there, so that the upward
// sweep need not find the runs again. Returns n when the starts were kept,
// else 0.
int KeepRuns(const RowRuns& runs, int w, uint8_t* d) {
    constexpr int kMaxKeptColumn = 0xFFFF;
    const int n = runs.count;
    if (w > kMaxKeptColumn || 3 * n > w) return 0;
    for (int k = 1; k < n; ++k) {
        const auto start = static_cast<uint16_t>(runs.starts[k]);
        std::memcpy(d + n + 2 * (k - 1), &start, sizeof start);
    }
    return n;
}

// The n runs kept by KeepRuns, as FindRuns gives them.
int LoadRuns(const uint8_t* d, int n, int w, int32_t* starts) {
    starts[0] = 0;
    for (int k = 1; k < n; ++k) {
        uint16_t start;
        std::memcpy(&start, d + n + 2 * (k - 1), sizeof start);
        starts[k] = start;
    }
    starts[n] = w;
    return n;
}

// Fills every run's columns of `d` with its depth, left to right. Most runs
// are short, and a memset per run mispredicts on their lengths: with SSE2 a
// run ending at least 31 columns before the row's end is stored sixteen
// columns at a time, the last store spilling into the runs after it, which
// overwrite it; the runs after those take a memset. The first two stores are
// made whatever the run's length, so that only runs longer than 32 columns
// take the loop's branch.
void FillRuns(const RowRuns& runs, [[maybe_unused]] int w, uint8_t* d) {
    int k = 0;
#ifdef SYMDEC64_SSE2
    for (; k < runs.count && runs.starts[k + 1] + 31 <= w; ++k) {
        const __m128i depth16 = _mm_set1_epi8(static_cast<char>(runs.depths[k]));
        int c = runs.starts[k];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), depth16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c + 16), depth16);
        for (c += 32; c < runs.starts[k + 1]; c += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + c), depth16);
        }
    }
#endif
    for (; k < runs.count; ++k) {
        std::memset(d + runs.starts[k], runs.depths[k], static_cast<size_t>(runs.starts[k + 1] - runs.starts[k]));
    }
}

// One row of a sweep. Every run first takes the depth reached from the row
// swept before (above in the downward sweep, below in the upward one); in
// the upward sweep it keeps its downward depth when that is smaller. Then
// the passes along the row: every pixel of a run reaches every other without
// a colour change, so a run has a single depth; each run is at most its
// neighbour's + 1 (neighbouring runs differ in colour) and the two end runs
// at most 1 (keeping parity). Both sweeps split a row into the same runs, so
// the downward sweep leaves only its run depths in `d`, one byte per run
// (d[k] for run k), and the run starts when `keptRuns` says so; the upward
// sweep reads them back and leaves its run depths there in their place (for
// FillDepthRows), or fills `d` with the depth of every pixel when the runs
// were not kept. Returns the row's largest depth.
int SweepRow(const uint8_t* colour, const RowRuns* neighbour, bool upward, int w, RowRuns& runs, uint8_t* d,
             int32_t& keptRuns) {
    const int n = runs.count =
        upward && keptRuns > 0 ? LoadRuns(d, keptRuns, w, runs.starts) : FindRuns(colour, w, runs.starts);
    uint8_t* runDepth = runs.depths;
    const auto firstBit = static_cast<uint8_t>(colour[0] & 1);  // runs alternate in colour
    if (neighbour != nullptr) {
        FromNeighbour(*neighbour, firstBit, runs);
    } else {
        for (int k = 0; k < n; ++k) runDepth[k] = static_cast<uint8_t>((firstBit ^ k) & 1);
    }
    int limit = firstBit;  // from the left edge, then from the run before
    for (int k = 0; k < n; ++k) {
        // Saturation of the depths from the neighbouring row: all the raised
        // depths of a run share its parity, so saturating their minimum
        // gives the minimum of the saturated depths.
        auto smallest = static_cast<uint8_t>(runDepth[k] > kDeepest ? runDepth[k] - 2 : runDepth[k]);
        if (upward) smallest = std::min(smallest, d[k]);
        runDepth[k] = static_cast<uint8_t>(std::min<int>(smallest, limit));
        limit = runDepth[k] + 1;
    }
    int deepest = 0;
    limit = colour[w - 1] & 1;  // from the right edge, then from the run after
    for (int k = n - 1; k >= 0; --k) {
        runDepth[k] = static_cast<uint8_t>(std::min<int>(runDepth[k], limit));
        limit = runDepth[k] + 1;
        deepest = std::max<int>(deepest, runDepth[k]);
        d[k] = runDepth[k];
    }
    if (!upward) {
        keptRuns = KeepRuns(runs, w, d);
    } else if (keptRuns == 0) {
        FillRuns(runs, w, d);
    }
    return deepest;
}

}  // namespace

int ComputeNestingDepth(const Plane& binary, DepthScratch& scratch, Plane& depth) {
    const int h = binary.height, w = binary.width;
    depth.height = h;
    depth.width = w;
    const size_t runSlots = static_cast<size_t>(w) + 1;
    RowRuns rows[2] = {{scratch.runStarts, scratch.runDepths}, {scratch.runStarts + runSlots, scratch.runDepths + w}};
    // Downward sweep: paths from the top, left and right edges.
    for (int r = 0; r < h; ++r) {
        SweepRow(binary.Row(r), r == 0 ? nullptr : &rows[(r + 1) % 2], false, w, rows[r % 2], depth.Row(r),
                 scratch.keptRuns[r]);
    }
    // Upward sweep: paths from the bottom edge too, so that the depth does
    // not grow towards the bottom of a large symbol.
    int deepest = 0;
    for (int r = h - 1; r >= 0; --r) {
        const int rowDeepest =
            SweepRow(binary.Row(r), r == h - 1 ? nullptr : &rows[(r + 1) % 2], true, w, rows[r % 2], depth.Row(r),
                     scratch.keptRuns[r]);
        scratch.rowDeepest[r] = static_cast<uint8_t>(rowDeepest);
        deepest = std::max(deepest, rowDeepest);
    }
    return deepest;
}

void FillDepthRows(const Plane& binary, const DepthScratch& scratch, int shallowest, Plane& depth) {
    const int h = binary.height, w = binary.width;
    RowRuns runs{scratch.runStarts, scratch.runDepths};
    for (int r = 0; r < h; ++r) {
        const int n = scratch.keptRuns[r];
        if (n == 0) continue;  // filled by the sweep
        uint8_t* d = depth.Row(r);
        if (scratch.rowDeepest[r] < shallowest) {
            const uint8_t* colour = binary.Row(r);
            for (int c = 0; c < w; ++c) d[c] = colour[c] & 1;
            continue;
        }
        // The run depths and starts are copied out first: the fill
        // overwrites them.
        runs.count = LoadRuns(d, n, w, runs.starts);
        std::memcpy(runs.depths, d, static_cast<size_t>(n));
        FillRuns(runs, w, d);
    }
}

namespace {

// Marks the frame that no flood enters: rows 0, 1 and h - 1 and columns 0,
// 1 and w - 1. Their depths are at most 2, below every seed, so no seed
// lies there, and a flood needs no bounds checks: the neighbours of a pixel
// inside the frame lie within the image.
void MarkFloodFrame(Plane& depth) {
    const int h = depth.height, w = depth.width;
    for (int r : {0, 1, h - 1}) {
        if (r >= 0 && r < h) std::memset(depth.Row(r), kFlooded, static_cast<size_t>(w));
    }
    for (int r = 0; r < h; ++r) {
        for (int c : {0, 1, w - 1}) {
            if (c >= 0 && c < w) depth.Row(r)[c] = kFlooded;
        }
    }
}

// Floods the region of the seed's colour, marking it in the depth plane, and
// returns its centre. The seed lies inside the frame of MarkFloodFrame.
PointF FloodRegion(Plane& depth, int seedRow, int seedColumn, PendingPixels& pending) {
    // A depth's parity is its pixel's colour, and kFlooded (odd) marks the
    // flooded pixels and the frame, so the depth plane alone tells which
    // pixels join the region: the flood reads one plane, not two.
    // Looked up in a table, one test per pixel.
    static constexpr auto kJoins = [] {
        std::array<std::array<bool, 256>, 2> joins{};
        for (size_t parity = 0; parity < 2; ++parity) {
            for (size_t mark = 0; mark < 256; ++mark) joins[parity][mark] = mark != kFlooded && mark % 2 == parity;
        }
        return joins;
    }();
    const auto w = static_cast<ptrdiff_t>(depth.width);  // pixel (r, c) at offset r w + c
    const std::array<bool, 256>& joins = kJoins[depth.data[seedRow * w + seedColumn] & 1];
    // Integer sums: exact, like the double sums they are converted to.
    int64_t rowSum = 0, columnSum = 0, count = 0;
    int top = 0;
    auto push = [&](ptrdiff_t i, int r, int c) {
        uint8_t& mark = depth.data[i];
        if (!joins[mark] || top == kMaxPendingPixels) return;
        mark = kFlooded;
        rowSum += r;
        columnSum += c;
        ++count;
        pending[static_cast<size_t>(top++)] = {r, c};
    };
    push(seedRow * w + seedColumn, seedRow, seedColumn);
    while (top > 0) {
        const auto [r, c] = pending[static_cast<size_t>(--top)];
        const ptrdiff_t i = r * w + c;
        push(i - w, r - 1, c);
        push(i + w, r + 1, c);
        push(i - 1, r, c - 1);
        push(i + 1, r, c + 1);
    }
    const auto n = static_cast<double>(count);
    return {static_cast<float>(static_cast<double>(columnSum) / n), static_cast<float>(static_cast<double>(rowSum) / n)};
}

// Steps from `position` in `direction` (-1, 0 or 1) that stay within
// 0 .. size - 1, at most kMaxRingRun.
int StepsInside(int position, int direction, int size) {
    const int inside = direction > 0 ? size - 1 - position : direction < 0 ? position : kMaxRingRun;
    return std::min(inside, kMaxRingRun);
}

// The runs along a line through a candidate centre, both ways: the centre
// run and the next three runs on each side. False when the line leaves the
// image or a run is longer than kMaxRingRun. Each side is walked to its
// fourth colour change, recording the steps where the changes fall; either
// limit, the image edge or kMaxRingRun steps, fails the line alike.
bool RunsAlong(const Plane& binary, int row, int column, int dRow, int dColumn, int& centreRun,
               std::array<std::array<int, 3>, 2>& runs) {
    centreRun = 1;
    for (size_t side = 0; side < 2; ++side) {
        const int sr = side == 0 ? dRow : -dRow, sc = side == 0 ? dColumn : -dColumn;
        const int limit = std::min(StepsInside(row, sr, binary.height), StepsInside(column, sc, binary.width));
        const ptrdiff_t stride = static_cast<ptrdiff_t>(sr) * binary.width + sc;
        const uint8_t* p = binary.Row(row) + column;
        bool dark = IsDark(*p);
        std::array<int, 4> changes{};
        size_t found = 0;
        for (int step = 1; step <= limit; ++step) {
            p += stride;
            if (IsDark(*p) == dark) continue;
            dark = !dark;
            changes[found++] = step;
            if (found == changes.size()) break;
        }
        if (found < changes.size()) return false;
        centreRun += changes[0] - 1;
        for (size_t i = 0; i < 3; ++i) runs[side][i] = changes[i + 1] - changes[i];
    }
    return true;
}

// Whether one line's runs can pass RingsAcross whatever the other line
// holds: neither ring of a pair is a speck, and the bounds the median test
// implies. Every pair lies within [m / 2, 2 m] of the median m, so the
// line's larger pair is at most four times its smaller, and the centre run,
// at most 2.5 m, is at most five times the smaller pair. Testing the first
// line (the row, for the axes) on its own spares most candidates the walk
// along the second, which touches a new cache line at every step.
bool LineMayPass(int centreRun, const std::array<std::array<int, 3>, 2>& runs) {
    std::array<int, 2> pairs{};
    for (size_t side = 0; side < 2; ++side) {
        const auto& r = runs[side];
        pairs[side] = r[0] + r[1];
        const float pair = static_cast<float>(pairs[side]);
        if (r[0] < 0.1f * pair || r[1] < 0.1f * pair) return false;
    }
    const int smaller = std::min(pairs[0], pairs[1]), larger = std::max(pairs[0], pairs[1]);
    return larger <= 4 * smaller && centreRun <= 5 * smaller;
}

// Rings surround the centre along two perpendicular lines: on all four
// sides the first dark-light pair of rings after the centre run (rings 1
// and 2) spans about the same width (within a factor of 2 of the median; ink
// spread and blur make dark and light rings differ, perspective changes the
// width across the bullseye), neither ring is a mere speck, a third ring
// follows, and the centre run is at most two and a half pairs wide (a
// blurred centre module thins, or vanishes into ring 1).
bool RingsAcross(const Plane& binary, int row, int column, const int (&lines)[2][2]) {
    std::array<int, 4> pairs{};
    std::array<std::array<std::array<int, 3>, 2>, 2> runs;
    std::array<int, 2> centreRuns{};
    for (size_t line = 0; line < 2; ++line) {
        if (!RunsAlong(binary, row, column, lines[line][0], lines[line][1], centreRuns[line], runs[line]) ||
            !LineMayPass(centreRuns[line], runs[line]))
            return false;
        for (size_t side = 0; side < 2; ++side) pairs[line * 2 + side] = runs[line][side][0] + runs[line][side][1];
    }
    std::array<int, 4> sorted = pairs;
    std::sort(sorted.begin(), sorted.end());
    const float median = static_cast<float>(sorted[1] + sorted[2]) / 2;
    for (size_t line = 0; line < 2; ++line) {
        for (size_t side = 0; side < 2; ++side) {
            const float pair = static_cast<float>(pairs[line * 2 + side]);
            if (pair < 0.5f * median || pair > 2 * median) return false;
        }
        if (centreRuns[line] > 2.5f * median) return false;
    }
    return true;
}

// Rings along the row and the column, and along both diagonals.
bool LooksLikeBullseye(const Plane& binary, PointF centre) {
    static constexpr int kAxes[2][2] = {{0, 1}, {1, 0}};
    static constexpr int kDiagonals[2][2] = {{1, 1}, {1, -1}};
    const int row = RoundToInt(centre.y), column = RoundToInt(centre.x);
    return RingsAcross(binary, row, column, kAxes) && RingsAcross(binary, row, column, kDiagonals);
}

// The middle of the run through p along the row (dRow 0) or the column.
float RunMiddle(const Plane& binary, PointF p, int dRow) {
    const int row = RoundToInt(p.y), column = RoundToInt(p.x);
    const bool dark = IsDark(binary.At(row, column));
    const int dColumn = 1 - dRow;
    int before = 0, after = 0;
    auto same = [&](int k) {
        const int r = row + k * dRow, c = column + k * dColumn;
        return r >= 0 && c >= 0 && r < binary.height && c < binary.width && IsDark(binary.At(r, c)) == dark;
    };
    while (before < kMaxRingRun && same(-before - 1)) ++before;
    while (after < kMaxRingRun && same(after + 1)) ++after;
    return static_cast<float>(dRow == 0 ? column : row) + static_cast<float>(after - before) / 2;
}

// The region's mean, or when a blurred ring let the region leak, its seed:
// either, moved to the middle of its run along the row and then the column,
// is the bullseye centre when rings surround it there.
bool FindBullseyeNear(const Plane& binary, PointF mean, PointF seed, PointF& centre) {
    for (PointF p : {mean, seed}) {
        p.x = RunMiddle(binary, p, 0);
        p.y = RunMiddle(binary, p, 1);
        if (LooksLikeBullseye(binary, p)) {
            centre = p;
            return true;
        }
    }
    return false;
}

// The last column at or before `column` whose byte equals `value`, or -1;
// eight columns at a time, a byte of `row ^ value` is zero exactly where the
// top bit of ~((x & 0x7F) + 0x7F | x | 0x7F) is set (no carry leaves a byte).
int FindLastEqual(const uint8_t* row, int column, uint8_t value) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    const uint64_t pattern = 0x0101010101010101 * value;
    for (; column >= 7; column -= 8) {
        uint64_t word;
        std::memcpy(&word, row + column - 7, 8);
        const uint64_t x = word ^ pattern;
        const uint64_t equal = ~(((x & kLow7) + kLow7) | x | kLow7);
        if (equal != 0) return column - 7 + (63 - std::countl_zero(equal)) / 8;
    }
    for (; column >= 0; --column) {
        if (row[column] == value) return column;
    }
    return -1;
}

bool IsListed(const CandidateList& candidates, PointF centre) {
    for (int i = 0; i < candidates.count; ++i) {
        if (Length(candidates.centres[static_cast<size_t>(i)] - centre) < 2.0f) return true;
    }
    return false;
}

}  // namespace

void CollectCandidates(const Plane& binary, const DepthScratch& scratch, int maxDepth, Plane& depth,
                       PendingPixels& pending, CandidateList& candidates) {
    const int h = binary.height, w = binary.width;
    candidates.count = 0;
    const int shallowestSeed = std::max(kShallowestSeed, maxDepth - kSeedLevels + 1);
    FillDepthRows(binary, scratch, shallowestSeed, depth);
    MarkFloodFrame(depth);
    // The deepest regions come first; in a large symbol many data regions lie
    // about as deep as the bullseye centre.
    for (int seedDepth = maxDepth; seedDepth >= shallowestSeed; --seedDepth) {
        for (int r = h - 1; r >= 0; --r) {
            if (scratch.rowDeepest[r] < seedDepth) continue;
            const uint8_t* d = depth.Row(r);
            // A flood marks its pixels, so every search sees the row as it is now.
            for (int c = FindLastEqual(d, w - 1, static_cast<uint8_t>(seedDepth)); c >= 0;
                 c = FindLastEqual(d, c - 1, static_cast<uint8_t>(seedDepth))) {
                PointF centre = FloodRegion(depth, r, c, pending);
                if (!FindBullseyeNear(binary, centre, {static_cast<float>(c), static_cast<float>(r)}, centre) ||
                    IsListed(candidates, centre))
                    continue;
                candidates.centres[static_cast<size_t>(candidates.count++)] = centre;
                if (candidates.count == kMaxCandidates) return;
            }
        }
    }
}

}  // namespace symdec::aztec
