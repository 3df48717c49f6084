#include "qr/finder_patterns.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "common/sse2.h"

namespace symdec::qr {
namespace {

constexpr int kInitialThreshold = 12;
constexpr int kMinimumLinePixels = 20;
constexpr int kFillReachLimit = 39;
constexpr int kFillMapSide = 80;
constexpr int kFillStackLimit = 4992;
// Columns or diagonals gathered at once: as many as a vector holds pixels.
constexpr int kGatheredLines = 16;

struct Step {
    int column;
    int row;
};
constexpr Step kSteps[4] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// Products in 64 bits: coordinates and sizes go up to the longest line.
int64_t Squared(int64_t v) { return v * v; }

void RecomputeAverages(FinderPattern& p) {
    p.row = static_cast<int>(p.rowSum / p.hits);
    p.column = static_cast<int>(p.columnSum / p.hits);
    p.size = static_cast<int>(p.sizeSum / p.hits);
}

void Absorb(FinderPattern& into, const FinderPattern& other) {
    into.hits += other.hits;
    into.rowSum += other.rowSum;
    into.columnSum += other.columnSum;
    into.sizeSum += other.sizeSum;
    RecomputeAverages(into);
}

// Crossing candidates are the same pattern when their sizes are within a
// factor 2 and their centres within half the smaller size.
bool SamePattern(const FinderPattern& a, const FinderPattern& b) {
    const int64_t d2 = Squared(a.row - b.row) + Squared(a.column - b.column);
    return b.size <= 2 * a.size && a.size <= 2 * b.size && 2 * d2 <= Squared(std::min(a.size, b.size));
}

std::pair<int, int> Centre(const FinderPattern& p) { return {p.row, p.column}; }

void DropSingleHits(std::vector<FinderPattern>& list, CandidateIndex& index) {
    std::erase_if(list, [](const FinderPattern& p) { return p.hits <= 1; });
    index.Rebuild(list, Centre);
}

// Diagonal k of a family over the image as passed: direction 1 holds the
// pixels with column - row = columns - 1 - k, direction 3 those with
// column + row = k; both start on the top border, or on the side border once
// k passes it.
PixelPoint DiagonalStart(int direction, int k, int columns) {
    if (k < columns) return direction == 1 ? PixelPoint{columns - 1 - k, 0} : PixelPoint{k, 0};
    return direction == 1 ? PixelPoint{0, k - columns + 1} : PixelPoint{columns - 1, k - columns + 1};
}

// Steps from `start` to the border of the image as passed along a diagonal.
int DiagonalLength(const ImageRegion& region, int direction, PixelPoint start) {
    const int down = region.imageRows - 1 - start.row;
    const int across = direction == 1 ? region.imageColumns - 1 - start.column : start.column;
    return std::min(down, across);
}

int64_t Area2(const std::array<PixelPoint, 4>& q) {
    int64_t area = 0;
    for (int i = 0; i < 4; ++i) {
        const PixelPoint& a = q[static_cast<size_t>(i)];
        const PixelPoint& b = q[static_cast<size_t>((i + 1) % 4)];
        area += static_cast<int64_t>(a.column) * b.row - static_cast<int64_t>(b.column) * a.row;
    }
    return area < 0 ? -area : area;
}

#ifdef SYMDEC64_SSE2
// A block of 16 x 16 pixels, vector r holding row r, transposed: four
// rounds of interleaving vectors r and r + 8.
void Transpose(__m128i (&x)[kGatheredLines]) {
    for (int round = 0; round < 4; ++round) {
        __m128i y[kGatheredLines];
        for (int r = 0; r < kGatheredLines / 2; ++r) {
            y[2 * r] = _mm_unpacklo_epi8(x[r], x[r + kGatheredLines / 2]);
            y[2 * r + 1] = _mm_unpackhi_epi8(x[r], x[r + kGatheredLines / 2]);
        }
        std::copy(y, y + kGatheredLines, x);
    }
}

// The columns firstColumn + j * lineStep (j < 16, lineStep 2 or 4, all
// within the region, as are the rows of the image) into line j of `out`,
// lines `stride` apart: a row's pixels of the block are picked from its
// stretch of 16 * lineStep pixels into one vector, and blocks of sixteen
// such rows are transposed.
void GatherColumns(const ImageRegion& region, int firstColumn, int lineStep, uint8_t* out, size_t stride) {
    auto blockRow = [&](int row) {
        const __m128i* at = reinterpret_cast<const __m128i*>(region.rows[row] + firstColumn);
        // The low byte of each 16-bit (lineStep 2) or 32-bit (lineStep 4) lane.
        auto lowBytes = [&](int k, __m128i mask) { return _mm_and_si128(_mm_loadu_si128(at + k), mask); };
        if (lineStep == 2) {
            const __m128i mask = _mm_set1_epi16(0xff);
            return _mm_packus_epi16(lowBytes(0, mask), lowBytes(1, mask));
        }
        const __m128i mask = _mm_set1_epi32(0xff);
        return _mm_packus_epi16(_mm_packs_epi32(lowBytes(0, mask), lowBytes(1, mask)),
                                _mm_packs_epi32(lowBytes(2, mask), lowBytes(3, mask)));
    };
    int row = 0;
    for (; row + kGatheredLines <= region.imageRows; row += kGatheredLines) {
        __m128i x[kGatheredLines];
        for (int r = 0; r < kGatheredLines; ++r) x[r] = blockRow(row + r);
        Transpose(x);
        for (int j = 0; j < kGatheredLines; ++j) {
            uint8_t* line = out + static_cast<size_t>(j) * stride + static_cast<size_t>(row);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line), x[j]);
        }
    }
    for (; row < region.imageRows; ++row) {
        for (int j = 0; j < kGatheredLines; ++j) {
            const uint8_t pixel = region.rows[row][firstColumn + j * lineStep];
            out[static_cast<size_t>(j) * stride + static_cast<size_t>(row)] = pixel;
        }
    }
}
// Diagonals of a direction whose pixels in a row lie two columns apart, in
// order of their number (direction 1: to the left, direction 3: to the
// right), all inside the region, into line j of `out`, lines `stride` apart.
// Rows that all of them cross, with their stretch of 32 pixels inside the
// region, are picked from that stretch into one vector, sixteen rows at a
// time, and transposed; the other rows go pixel by pixel.
void GatherDiagonals(const ImageRegion& region, int direction, const std::array<PixelPoint, kGatheredLines>& starts,
                     const std::array<int, kGatheredLines>& lengths, uint8_t* out, size_t stride) {
    const int along = direction == 1 ? 1 : -1;  // column step from one row to the next
    const int apart = -2 * along;               // column step from one diagonal to the next
    int first = starts[0].row, last = starts[0].row + lengths[0];  // rows of any diagonal
    int shared = first, sharedLast = last;                          // rows of every diagonal
    for (size_t j = 1; j < starts.size(); ++j) {
        first = std::min(first, starts[j].row);
        last = std::max(last, starts[j].row + lengths[j]);
        shared = std::max(shared, starts[j].row);
        sharedLast = std::min(sharedLast, starts[j].row + lengths[j]);
    }
    // Diagonal j crosses row r at columnOf(j, r); the stretch starts at the
    // leftmost of them.
    auto columnOf = [&](size_t j, int r) { return starts[j].column + (r - starts[j].row) * along; };
    auto stretchStart = [&](int r) { return columnOf(apart > 0 ? 0 : kGatheredLines - 1, r); };
    auto pixelByPixel = [&](int r) {
        for (size_t j = 0; j < starts.size(); ++j) {
            if (r < starts[j].row || r > starts[j].row + lengths[j]) continue;
            out[j * stride + static_cast<size_t>(r - starts[j].row)] = region.rows[r][columnOf(j, r)];
        }
    };
    // Lane m of a row's vector is the pixel two m columns right of the
    // stretch start: diagonal m, or 15 - m when they run to the left.
    auto diagonalOfLane = [&](size_t m) { return apart > 0 ? m : kGatheredLines - 1 - m; };
    const __m128i mask = _mm_set1_epi16(0xff);
    auto blockRow = [&](int r) {
        const __m128i* at = reinterpret_cast<const __m128i*>(region.rows[r] + stretchStart(r));
        return _mm_packus_epi16(_mm_and_si128(_mm_loadu_si128(at), mask), _mm_and_si128(_mm_loadu_si128(at + 1), mask));
    };
    auto stretchInside = [&](int r) { return stretchStart(r) + 2 * kGatheredLines <= region.columnCount; };
    int r = first;
    while (r <= last) {
        const bool block = r >= shared && r + kGatheredLines - 1 <= sharedLast && stretchInside(r) &&
                           stretchInside(r + kGatheredLines - 1);
        if (!block) {
            pixelByPixel(r++);
            continue;
        }
        __m128i x[kGatheredLines];
        for (int k = 0; k < kGatheredLines; ++k) x[k] = blockRow(r + k);
        Transpose(x);
        for (size_t m = 0; m < starts.size(); ++m) {
            const size_t j = diagonalOfLane(m);
            uint8_t* line = out + j * stride + static_cast<size_t>(r - starts[j].row);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line), x[m]);
        }
        r += kGatheredLines;
    }
}
#endif

}  // namespace

void FinderTable::RemoveAt(int index) {
    std::copy(entries.begin() + index + 1, entries.begin() + count, entries.begin() + index);
    --count;
}

FinderLocator::FinderLocator(int lineCapacity)
    : capacity_(lineCapacity),
      pixels_(static_cast<size_t>(lineCapacity) + 1),
      gathered_(static_cast<size_t>(kGatheredLines) * (static_cast<size_t>(lineCapacity) + 1)),
      neighbours_(gathered_.size()),
      edges_(static_cast<size_t>(lineCapacity) + 1),
      edgePixels_(static_cast<size_t>(lineCapacity) + 1),
      visited_(kFillMapSide * kFillMapSide),
      fillStack_(kFillStackLimit) {
    listA_.reserve(static_cast<size_t>(lineCapacity));
    listB_.reserve(static_cast<size_t>(lineCapacity));
    rowHits_.reserve(static_cast<size_t>(lineCapacity));
}

int FinderLocator::Locate(const ImageRegion& region, const LocatorOptions& options, FinderTable& table) {
    table.count = 0;
    listA_.clear();
    listB_.clear();
    indexA_.Reset(region.imageRows, region.imageColumns, capacity_);
    indexB_.Reset(region.imageRows, region.imageColumns, capacity_);
    ScanAll(region, options);
    Confirm();
    if (listA_.empty()) return 2;
    BuildTable(region, options, table);
    return 0;
}

// Lines are laid out over the image as passed; ScanLine skips those that
// leave the working region. The quick look scans every fourth row and
// column and no diagonals, an eighth of the pixels: any line through a
// pattern's centre stone shows its 1:1:3:1:1 runs, and a stone of 3 modules
// of 2.5 pixels or more is crossed by a scanned line and its rescanned
// neighbour, the two hits a candidate needs. Its rows alone often give all
// three patterns of a symbol already.
void FinderLocator::ScanAll(const ImageRegion& region, const LocatorOptions& options) {
    const ScanEffort effort = options.effort;
    const bool full = effort == ScanEffort::kFull;
    const int lineStep = full ? 2 : 4;
    int threshold = kInitialThreshold;
    if (effort == ScanEffort::kQuick && options.rowsScanned) {
        listA_ = rowHits_;
        indexA_.Rebuild(listA_, Centre);
    } else {
        for (int row = 1; row < region.rowCount; row += lineStep) {
            ScanLine(region, {0, 0, row, region.imageColumns - 1}, threshold, true);
        }
    }
    if (full) ScanDiagonals(region, 1);
    DropSingleHits(listA_, indexA_);
    if (effort == ScanEffort::kRows) rowHits_ = listA_;
    if (listA_.empty() || effort == ScanEffort::kRows) return;

    threshold = kInitialThreshold;
    ScanColumns(region, lineStep, threshold);
    if (full) ScanDiagonals(region, 3);
    DropSingleHits(listB_, indexB_);
}

// Columns 1, 1 + lineStep, ... in order. With SSE2 they are gathered in
// blocks, which read each row once for the whole block instead of once a
// pixel; the last ones, and every column when the columns are not whole
// lines of the region, go one at a time.
void FinderLocator::ScanColumns(const ImageRegion& region, int lineStep, int& threshold) {
    const int length = region.imageRows - 1;
    int column = 1;
#ifdef SYMDEC64_SSE2
    if (length >= 2 && length <= capacity_ && region.imageRows <= region.rowCount) {
        const int blockWidth = kGatheredLines * lineStep;
        const size_t stride = static_cast<size_t>(capacity_) + 1;
        for (; column + blockWidth <= region.columnCount; column += blockWidth) {
            GatherColumns(region, column, lineStep, gathered_.data(), stride);
            // The neighbours, one column to the left, are gathered as a
            // block too, once the first of them is to be rescanned.
            bool neighboursGathered = false;
            for (int j = 0; j < kGatheredLines; ++j) {
                const size_t offset = static_cast<size_t>(j) * stride;
                const Line line{2, column + j * lineStep, 0, length};
                if (!ScanPixels(line, gathered_.data() + offset, threshold)) continue;
                if (!neighboursGathered) {
                    GatherColumns(region, column - 1, lineStep, neighbours_.data(), stride);
                    neighboursGathered = true;
                }
                ScanPixels(Neighbour(region, line), neighbours_.data() + offset, threshold);
            }
        }
    }
#endif
    for (; column < region.columnCount; column += lineStep) ScanLine(region, {2, column, 0, length}, threshold, true);
}

// Diagonals k = 20, 22, ... of a direction in order, each with enough
// pixels. With SSE2 runs of sixteen scannable ones are gathered together,
// which reads each row once for the run instead of once a pixel.
void FinderLocator::ScanDiagonals(const ImageRegion& region, int direction) {
    int threshold = kInitialThreshold;
    const int end = region.imageRows + region.imageColumns - 21;
    auto diagonal = [&](int k) {
        const PixelPoint start = DiagonalStart(direction, k, region.imageColumns);
        return Line{direction, start.column, start.row, DiagonalLength(region, direction, start)};
    };
    auto wanted = [](const Line& line) { return line.length + 1 >= kMinimumLinePixels; };
    for (int k = 20; k < end;) {
#ifdef SYMDEC64_SSE2
        const size_t stride = static_cast<size_t>(capacity_) + 1;
        std::array<Line, kGatheredLines> run;
        bool whole = k + 2 * (kGatheredLines - 1) < end;
        for (int j = 0; whole && j < kGatheredLines; ++j) {
            run[static_cast<size_t>(j)] = diagonal(k + 2 * j);
            whole = wanted(run[static_cast<size_t>(j)]) && Scannable(region, run[static_cast<size_t>(j)]);
        }
        if (whole) {
            std::array<PixelPoint, kGatheredLines> starts;
            std::array<int, kGatheredLines> lengths;
            for (size_t j = 0; j < starts.size(); ++j) {
                starts[j] = {run[j].startColumn, run[j].startRow};
                lengths[j] = run[j].length;
            }
            GatherDiagonals(region, direction, starts, lengths, gathered_.data(), stride);
            // A neighbour is gathered on its own: gathering all sixteen
            // costs more than the few that a run rescans.
            for (int j = 0; j < kGatheredLines; ++j) {
                const uint8_t* pixels = gathered_.data() + static_cast<size_t>(j) * stride;
                const Line& line = run[static_cast<size_t>(j)];
                if (ScanPixels(line, pixels, threshold)) ScanLine(region, Neighbour(region, line), threshold, false);
            }
            k += 2 * kGatheredLines;
            continue;
        }
#endif
        const Line line = diagonal(k);
        if (wanted(line)) ScanLine(region, line, threshold, true);
        k += 2;
    }
}

// Whether the line is scanned: two steps or more, within the buffers, and
// inside the working region from end to end.
bool FinderLocator::Scannable(const ImageRegion& region, const Line& line) const {
    const Step step = kSteps[line.direction];
    const int endColumn = line.startColumn + line.length * step.column;
    const int endRow = line.startRow + line.length * step.row;
    return line.length - 1 >= 1 && line.length <= capacity_ && region.Contains(line.startRow, line.startColumn) &&
           region.Contains(endRow, endColumn);
}

// The line rescanned next to one with a hit: the row above, the column to
// the left, the diagonal starting one column over on the same row.
FinderLocator::Line FinderLocator::Neighbour(const ImageRegion& region, Line line) {
    switch (line.direction) {
        case 0: line.startRow -= 1; break;
        case 1:
            line.startColumn += 1;
            line.length = DiagonalLength(region, 1, {line.startColumn, line.startRow});
            break;
        case 2: line.startColumn -= 1; break;
        default:
            line.startColumn -= 1;
            line.length = DiagonalLength(region, 3, {line.startColumn, line.startRow});
            break;
    }
    return line;
}

void FinderLocator::ScanLine(const ImageRegion& region, const Line& line, int& threshold, bool rescan) {
    if (!Scannable(region, line)) return;
    const Step step = kSteps[line.direction];
    const uint8_t* pixels = pixels_.data();
    if (line.direction == 0) {
        pixels = region.rows[line.startRow] + line.startColumn;
    } else {
        // Every line but a row steps one row at a time.
        unsigned char* const* rows = region.rows + line.startRow;
        uint8_t* out = pixels_.data();
        for (int i = 0, column = line.startColumn; i <= line.length; ++i, column += step.column) out[i] = rows[i][column];
    }
    if (ScanPixels(line, pixels, threshold) && rescan) ScanLine(region, Neighbour(region, line), threshold, false);
}

// The scan of a line whose pixels are at hand; returns whether it gave a hit.
bool FinderLocator::ScanPixels(const Line& line, const uint8_t* pixels, int& threshold) {
    return AddPatternHits(line, FindEdges(pixels, line.length + 1, threshold));
}

namespace {

// The scan of one line while one transition is followed.
struct TransitionScan {
    const uint8_t* p;
    int pixelCount;
    int limit;
    int i = 0;  // the pixel whose step comes next
    int minimum = 0;
    int maximum = 0;
    int steepest = 0;  // steepest step of the transition so far, as a positive value
    int position = 0;  // the pixel after that step
};

// A step in the direction of the transition: positive as it goes.
template <bool kFall>
int DirectedStep(const uint8_t* p, int k) {
    return kFall ? p[k] - p[k + 1] : p[k + 1] - p[k];
}

#ifdef SYMDEC64_SSE2
// Pixels the vector scan takes at once.
constexpr int kLanes = 16;

// Running maximum across the sixteen byte lanes, lane 0 first; the zeros
// shifted in never win.
__m128i PrefixMaximum(__m128i v) {
    v = _mm_max_epu8(v, _mm_slli_si128(v, 1));
    v = _mm_max_epu8(v, _mm_slli_si128(v, 2));
    v = _mm_max_epu8(v, _mm_slli_si128(v, 4));
    return _mm_max_epu8(v, _mm_slli_si128(v, 8));
}

// Lanes where a is greater than b, both unsigned bytes, as all ones.
__m128i GreaterThan(__m128i a, __m128i b) {
    return _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(a, b), _mm_setzero_si128()), _mm_set1_epi8(-1));
}

// The last lane of a vector of bytes.
int LastLane(__m128i v) { return _mm_extract_epi16(v, 7) >> 8; }

// Sixteen pixels of the pixel-by-pixel scan of FollowTransition at once,
// from pixel i (p[i + 16] must exist): lane j holds the extremes and the
// steepest step as they stand when pixel i + j is tested, so the end
// condition is found for all sixteen in one go, without the branch that
// noise makes unpredictable. Steps against the transition count as 0, which
// never beats the steepest step, and a signal below its minimum has not come
// back: unsigned saturating differences give both. Returns the lane where the
// transition ended, or 16 with the state moved past all sixteen pixels.
template <bool kFall>
int SixteenPixels(const uint8_t* p, int i, int limit, int& minimum, int& maximum, int& steepest, int& position) {
    const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    const __m128i steps = kFall ? _mm_subs_epu8(current, next) : _mm_subs_epu8(next, current);
    // Lane j takes pixels i .. i + j - 1 and steps i .. i + j - 1 after the
    // state so far in lane 0; the minimum runs as the maximum of 255 - value.
    const __m128i complement = _mm_set1_epi8(-1);
    const __m128i high = PrefixMaximum(_mm_or_si128(_mm_slli_si128(current, 1), _mm_cvtsi32_si128(maximum)));
    const __m128i earlierComplement = _mm_slli_si128(_mm_xor_si128(current, complement), 1);
    const __m128i low =
        _mm_xor_si128(PrefixMaximum(_mm_or_si128(earlierComplement, _mm_cvtsi32_si128(255 - minimum))), complement);
    const __m128i steep = PrefixMaximum(_mm_or_si128(_mm_slli_si128(steps, 1), _mm_cvtsi32_si128(steepest)));
    const __m128i contrast = GreaterThan(_mm_sub_epi8(high, low), _mm_set1_epi8(static_cast<char>(limit)));
    const __m128i back = kFall ? _mm_subs_epu8(next, low) : _mm_subs_epu8(high, next);
    const __m128i quarter = _mm_and_si128(_mm_srli_epi16(steep, 2), _mm_set1_epi8(0x3f));
    const __m128i ends = _mm_and_si128(contrast, GreaterThan(back, quarter));
    const unsigned endMask = static_cast<unsigned>(_mm_movemask_epi8(ends));
    int lane = kLanes;
    int newSteepest;
    if (endMask != 0) {
        lane = std::countr_zero(endMask);
        alignas(16) uint8_t highs[kLanes], lows[kLanes], steeps[kLanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(steeps), steep);
        maximum = highs[lane];
        minimum = lows[lane];
        newSteepest = steeps[lane];
    } else {
        maximum = LastLane(_mm_max_epu8(high, current));
        minimum = LastLane(_mm_min_epu8(low, current));
        newSteepest = LastLane(_mm_max_epu8(steep, steps));
    }
    if (newSteepest > steepest) {
        // The first step that reached the new steepest value holds it.
        const __m128i reached = _mm_cmpeq_epi8(steps, _mm_set1_epi8(static_cast<char>(newSteepest)));
        position = i + std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(reached))) + 1;
        steepest = newSteepest;
    }
    return lane;
}
#endif

// Follows a fall (or a rise) from pixel s.i until it ends, leaving s.i at the
// pixel where it ended, or until the line ends; returns whether it ended. A
// transition ends once the contrast since the last edge exceeds the limit and
// the signal has come back by a quarter of the steepest step.
template <bool kFall>
bool FollowTransition(TransitionScan& s) {
    const uint8_t* p = s.p;
    const int pixelCount = s.pixelCount;
    const int limit = s.limit;
    int i = s.i, minimum = s.minimum, maximum = s.maximum;
    int steepest = s.steepest, position = s.position;
    bool ended = false;
#ifdef SYMDEC64_SSE2
    while (i + kLanes < pixelCount) {
        const int lane = SixteenPixels<kFall>(p, i, limit, minimum, maximum, steepest, position);
        i += lane;
        if (lane < kLanes) {
            ended = true;
            break;
        }
    }
#endif
    // Pixel by pixel: the line's last pixels, or every pixel without SSE2.
    for (; !ended && i + 1 < pixelCount; ++i) {
        const int current = p[i];
        const int next = p[i + 1];
        // steepest is never negative: a quarter of it is a shift.
        if (maximum - minimum > limit && (kFall ? next - minimum : maximum - next) > (steepest >> 2)) {
            ended = true;
            break;
        }
        // Masks rather than a branch: in noise this update is unpredictable.
        const int step = kFall ? current - next : next - current;
        const int mask = -static_cast<int>(step > steepest);
        steepest = (step & mask) | (steepest & ~mask);
        position = ((i + 1) & mask) | (position & ~mask);
        minimum = std::min(minimum, current);
        maximum = std::max(maximum, current);
    }
    s.i = i;
    s.minimum = minimum;
    s.maximum = maximum;
    s.steepest = steepest;
    s.position = position;
    return ended;
}

// The position a transition takes when none of its own steps went its way:
// that of the steepest such step in the latest earlier stretch between edges
// that had one (0 if none). Stretch j starts at the pixel where edge j - 1
// was recorded, stretch 0 at the first pixel.
template <bool kFall>
int EarlierPosition(const uint8_t* p, const int* edgePixels, int edgeCount) {
    for (int j = edgeCount - 1; j >= 0; --j) {
        const int from = j == 0 ? 0 : edgePixels[j - 1];
        int steepest = 0, position = 0;
        for (int k = from; k < edgePixels[j]; ++k) {
            const int step = DirectedStep<kFall>(p, k);
            if (step > steepest) {
                steepest = step;
                position = k + 1;
            }
        }
        if (steepest > 0) return position;
    }
    return 0;
}

}  // namespace

// Edges alternate fall (light to dark), rise, fall, ...; an edge is placed at
// the steepest step of its transition (the pixel after it), recorded once
// the contrast since the last edge exceeds the threshold and the signal has
// come back by a quarter of that step. The steepest step is looked for
// afresh after every edge, the position it had is kept until a step goes
// the transition's way: a transition recorded late lies at a step taken
// before the previous edge was recorded. Only the transition being followed
// is tracked; one without a step of its own looks back for its
// position. Adapts the direction's threshold to the line's contrast.
// Returns the number of edges.
int FinderLocator::FindEdges(const uint8_t* p, int pixelCount, int& threshold) {
    int* edges = edges_.data();
    int* edgePixels = edgePixels_.data();  // where each edge was recorded
    int edgeCount = 0;
    int largestContrast = 0;
    TransitionScan s{p, pixelCount, threshold};
    s.minimum = s.maximum = p[0];
    bool lookingForFall = true;
    for (;;) {
        s.steepest = 0;
        s.position = 0;
        const bool ended = lookingForFall ? FollowTransition<true>(s) : FollowTransition<false>(s);
        // A fall still open at the end of the line is dropped, a rise kept.
        if (!ended && lookingForFall) break;
        int position = s.position;
        edgePixels[edgeCount] = s.i;
        if (s.steepest == 0) {
            position = lookingForFall ? EarlierPosition<true>(p, edgePixels, edgeCount + 1)
                                      : EarlierPosition<false>(p, edgePixels, edgeCount + 1);
        }
        edges[edgeCount++] = position;
        if (!ended) break;
        largestContrast = std::max(largestContrast, s.maximum - s.minimum);
        if (lookingForFall) {
            s.maximum = s.minimum;
        } else {
            s.minimum = s.maximum;
        }
        lookingForFall = !lookingForFall;
    }
    if (edgeCount < 3) return 0;
    const int contrast = std::clamp(6 * largestContrast / 16, 14, 48);
    threshold = (15 * threshold + contrast) / 16;
    return edgeCount;
}

namespace {

// Whether the window of six edges from e misses the 1:1:3:1:1 ratio: each
// run within half a module of its ideal. Every test is made and the results
// combined without branches: in noise, which run fails first is
// unpredictable, and almost every window fails one.
bool RatioFails(const int* e) {
    static constexpr int kRatio[5] = {1, 1, 3, 1, 1};
    const int total = e[5] - e[0];
    int fails = total < 7;
    for (int k = 0; k < 5; ++k) fails |= 2 * std::abs(7 * (e[k + 1] - e[k]) - kRatio[k] * total) > total;
    return fails != 0;
}

#ifdef SYMDEC64_SSE2
// RatioFails for the four windows from e, e + 2, e + 4 and e + 6 (e[11]
// must exist) in 32-bit lanes: bit j of the result is set when window j
// fails.
unsigned FourRatiosFail(const int* e) {
    // Edge k + 2j of window j for edges k and k + 1 at once.
    auto pair = [&](int k, __m128& even, __m128& odd) {
        const __m128 first = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + k)));
        const __m128 second = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e + k + 4)));
        even = _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
    };
    __m128 edges[6];
    pair(0, edges[0], edges[1]);
    pair(2, edges[2], edges[3]);
    pair(4, edges[4], edges[5]);
    auto edge = [&](int k) { return _mm_castps_si128(edges[k]); };
    const __m128i total = _mm_sub_epi32(edge(5), edge(0));
    const __m128i thrice = _mm_add_epi32(_mm_add_epi32(total, total), total);
    __m128i fails = _mm_cmplt_epi32(total, _mm_set1_epi32(7));
    for (int k = 0; k < 5; ++k) {
        const __m128i run = _mm_sub_epi32(edge(k + 1), edge(k));
        const __m128i seven = _mm_sub_epi32(_mm_slli_epi32(run, 3), run);
        const __m128i off = _mm_sub_epi32(seven, k == 2 ? thrice : total);
        const __m128i sign = _mm_srai_epi32(off, 31);
        const __m128i twiceAbs = _mm_slli_epi32(_mm_sub_epi32(_mm_xor_si128(off, sign), sign), 1);
        fails = _mm_or_si128(fails, _mm_cmpgt_epi32(twiceAbs, total));
    }
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(fails)));
}
#endif

}  // namespace

// Windows of six edges (dark, light, dark, light, dark runs) in the ratio
// 1:1:3:1:1, each run within half a module of its ideal, the two outer
// halves balanced. Returns whether the line gave a hit.
bool FinderLocator::AddPatternHits(const Line& line, int edgeCount) {
    const Step step = kSteps[line.direction];
    const int* edges = edges_.data();
    bool hit = false;
    auto addIfBalanced = [&](const int* e) {
        const int left = e[2] - e[0];
        const int right = e[5] - e[3];
        if (left > right * 13 / 8 || right > left * 13 / 8) return;
        auto at = [&](int offset) {
            return PixelPoint{line.startColumn + offset * step.column, line.startRow + offset * step.row};
        };
        const bool a = line.direction < 2;
        AddHit(a ? listA_ : listB_, a ? indexA_ : indexB_, at(e[0]), at(e[5] - 1), (e[3] - 1) - e[2] + 1);
        hit = true;
    };
    int i = 0;
#ifdef SYMDEC64_SSE2
    // Four windows at a time while their last edge exists; those that pass
    // go on in order.
    for (; i + 11 < edgeCount; i += 8) {
        const unsigned passes = ~FourRatiosFail(edges + i) & 0xfu;
        for (unsigned left = passes; left != 0; left &= left - 1) addIfBalanced(edges + i + 2 * std::countr_zero(left));
    }
#endif
    for (; i + 5 < edgeCount; i += 2) {
        if (!RatioFails(edges + i)) addIfBalanced(edges + i);
    }
    return hit;
}

// The hit joins the most recent candidate whose centre lies within half the
// smaller of the two widths; otherwise it becomes a new candidate. A full
// list ignores further hits.
void FinderLocator::AddHit(std::vector<FinderPattern>& list, CandidateIndex& index, PixelPoint outerStart,
                           PixelPoint outerEnd, int width) {
    const int row = (outerStart.row + outerEnd.row) / 2;
    const int column = (outerStart.column + outerEnd.column) / 2;
    // 4 d² < min(size, w)² needs both offsets below w / 2, at most
    // (w - 1) / 2: the index need look no farther.
    const int latest = index.Latest(row, column, (width - 1) / 2, [&](int i) {
        const FinderPattern& p = list[static_cast<size_t>(i)];
        const int rowOffset = p.row - row;
        const int columnOffset = p.column - column;
        if (2 * std::abs(rowOffset) >= width || 2 * std::abs(columnOffset) >= width) return false;
        return 4 * (Squared(rowOffset) + Squared(columnOffset)) < Squared(std::min(p.size, width));
    });
    if (latest >= 0) {
        FinderPattern& p = list[static_cast<size_t>(latest)];
        ++p.hits;
        p.rowSum += row;
        p.columnSum += column;
        p.sizeSum += width;
        RecomputeAverages(p);
        index.Move(latest, p.row, p.column);
        return;
    }
    // A full list makes room by dropping its single-hit candidates, which the
    // clean-up after the scans drops anyway; only then are hits ignored.
    if (static_cast<int>(list.size()) >= capacity_ - 1) DropSingleHits(list, index);
    if (static_cast<int>(list.size()) >= capacity_ - 1) return;
    FinderPattern p;
    p.row = row;
    p.column = column;
    p.size = width;
    p.hits = 1;
    p.rowSum = row;
    p.columnSum = column;
    p.sizeSum = width;
    list.push_back(p);
    index.Insert(static_cast<int>(list.size()) - 1, row, column);
}

// Candidates of list B that cross one of list A are merged into it, and
// candidates of list A that describe the same pattern are merged together.
void FinderLocator::Confirm() {
    auto byColumn = [](const FinderPattern& a, const FinderPattern& b) { return a.column < b.column; };
    auto byRow = [](const FinderPattern& a, const FinderPattern& b) { return a.row < b.row; };
    std::stable_sort(listA_.begin(), listA_.end(), byColumn);
    std::stable_sort(listB_.begin(), listB_.end(), byRow);

    for (FinderPattern& a : listA_) {
        FinderPattern low;
        low.row = a.row - a.size / 2;
        const int highRow = a.row + a.size / 2;
        for (auto it = std::lower_bound(listB_.begin(), listB_.end(), low, byRow); it != listB_.end() && it->row <= highRow; ++it) {
            if (it->hits > 0 && SamePattern(a, *it)) {
                Absorb(a, *it);
                it->hits = 0;  // taken
            }
        }
    }
    std::erase_if(listB_, [](const FinderPattern& p) { return p.hits == 0; });

    for (int later = static_cast<int>(listA_.size()) - 1; later > 0; --later) {
        const FinderPattern& p = listA_[static_cast<size_t>(later)];
        for (int earlier = later - 1; earlier >= 0; --earlier) {
            FinderPattern& q = listA_[static_cast<size_t>(earlier)];
            if (q.column < p.column - p.size / 2) break;
            if (SamePattern(q, p)) {
                Absorb(q, p);
                listA_.erase(listA_.begin() + later);
                break;
            }
        }
    }
}

void FinderLocator::BuildTable(const ImageRegion& region, const LocatorOptions& options, FinderTable& table) {
    // Most hits first; equal counts in reading order (row, then column), so
    // that the order never depends on the sort algorithm.
    std::stable_sort(listA_.begin(), listA_.end(), [](const FinderPattern& a, const FinderPattern& b) {
        if (a.hits != b.hits) return a.hits > b.hits;
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    table.count = std::min(static_cast<int>(listA_.size()), kMaxFinderTable);
    std::copy_n(listA_.begin(), table.count, table.entries.begin());

    const int slack = options.relaxedGeometry ? 6 : 0;
    for (int later = table.count - 1; later > 0; --later) {
        const FinderPattern& p = table.entries[static_cast<size_t>(later)];
        for (int earlier = 0; earlier < later; ++earlier) {
            const FinderPattern& q = table.entries[static_cast<size_t>(earlier)];
            if (std::max(std::abs(p.row - q.row), std::abs(p.column - q.column)) < q.size + slack) {
                table.RemoveAt(later);
                break;
            }
        }
    }
    for (int index = table.count - 1; index >= 3; --index) {
        if (table.entries[static_cast<size_t>(index)].hits < table.entries[static_cast<size_t>(index)].size) {
            table.RemoveAt(index);
        }
    }
    table.count = std::min(table.count, 3 * (options.maxSymbols + 2));
    for (int i = 0; i < table.count; ++i) Measure(region, table.entries[static_cast<size_t>(i)]);
}

// Grey levels from a 64-level histogram of the square of twice the size
// around the centre, then a 4-connected flood fill of the dark centre stone
// whose extreme pixels give its corners.
void FinderLocator::Measure(const ImageRegion& region, FinderPattern& p) {
    const int top = std::max(p.row - p.size, 0), bottom = std::min(p.row + p.size, region.rowCount - 1);
    const int left = std::max(p.column - p.size, 0), right = std::min(p.column + p.size, region.columnCount - 1);
    std::array<int64_t, 64> histogram{};
    int64_t pixels = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) ++histogram[static_cast<size_t>(region.At(row, column) >> 2)];
        pixels += std::max(right - left + 1, 0);
    }
    int dark = 0;
    for (int64_t cumulative = 0; dark < 63; ++dark) {
        cumulative += histogram[static_cast<size_t>(dark)];
        if (16 * cumulative > pixels) break;
    }
    int light = 63;
    for (int64_t cumulative = 0; light > dark + 1; --light) {
        cumulative += histogram[static_cast<size_t>(light)];
        if (16 * cumulative > pixels) break;
    }
    p.dark = 4 * dark;
    p.light = 4 * light;
    p.threshold = 4 * ((dark + light) / 2);
    p.stone = {};
    TraceStone(region, p);
}

void FinderLocator::TraceStone(const ImageRegion& region, FinderPattern& p) {
    const int reach = std::min(p.size, kFillReachLimit);
    const int half = kFillMapSide / 2;
    auto darkAt = [&](int row, int column) {
        return std::abs(row - p.row) <= reach && std::abs(column - p.column) <= reach && region.Contains(row, column) &&
               region.At(row, column) < p.threshold;
    };
    if (!darkAt(p.row, p.column)) return;
    std::fill(visited_.begin(), visited_.end(), uint8_t{0});
    auto mark = [&](int row, int column) -> uint8_t& {
        return visited_[static_cast<size_t>((row - p.row + half) * kFillMapSide + (column - p.column + half))];
    };
    // Extremes of row + column, row - column, row and column, each with its pixel.
    PixelPoint minSum{p.column, p.row}, maxSum = minSum, minDifference = minSum, maxDifference = minSum;
    PixelPoint top = minSum, bottom = minSum, leftmost = minSum, rightmost = minSum;
    int filled = 0;
    int stackSize = 0;
    bool full = false;  // the fill ends when its stack is full
    fillStack_[static_cast<size_t>(stackSize++)] = {p.column, p.row};
    mark(p.row, p.column) = 1;
    while (stackSize > 0 && !full) {
        const PixelPoint q = fillStack_[static_cast<size_t>(--stackSize)];
        ++filled;
        if (q.row + q.column < minSum.row + minSum.column) minSum = q;
        if (q.row + q.column > maxSum.row + maxSum.column) maxSum = q;
        if (q.row - q.column < minDifference.row - minDifference.column) minDifference = q;
        if (q.row - q.column > maxDifference.row - maxDifference.column) maxDifference = q;
        if (q.row < top.row) top = q;
        if (q.row > bottom.row) bottom = q;
        if (q.column < leftmost.column) leftmost = q;
        if (q.column > rightmost.column) rightmost = q;
        static constexpr Step kNeighbours[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const Step& n : kNeighbours) {
            const int row = q.row + n.row, column = q.column + n.column;
            if (!darkAt(row, column) || mark(row, column)) continue;
            if (stackSize == kFillStackLimit) {
                full = true;
                break;
            }
            mark(row, column) = 1;
            fillStack_[static_cast<size_t>(stackSize++)] = {column, row};
        }
    }
    if (filled < 9) return;
    const std::array<PixelPoint, 4> diagonal = {minSum, minDifference, maxSum, maxDifference};
    const std::array<PixelPoint, 4> axial = {top, rightmost, bottom, leftmost};
    p.stone = Area2(diagonal) >= Area2(axial) ? diagonal : axial;
}

}  // namespace symdec::qr
