/*
 * Reads the codeword matrix of one candidate outline and passes it to error correction.
 * ReadCodewordMatrix orients the corners and places a one-sided candidate's stop side from the
 * column count; MatrixReader::Prepare checks the row height, refines the top and bottom edges and
 * then each column boundary line with SearchLine; Read votes on the row direction from the left
 * indicators and walks each data column row by row through ReadCodeword, which samples 17 module
 * greys per attempt with SampleModules and votes over displaced attempts. Correct fills
 * state_.data from state_.matrix and records grading counts; after a failure with an established
 * row-position line, a second reading places the rows by that line.
 */
#include "pdf417/codeword_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "linear/pdf417family/pattern_lookup.h"
#include "pdf417/error_correction.h"
#include "pdf417/module_pattern.h"
#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

using pdf417family::EntryCluster;
using pdf417family::EntryValue;
using pdf417family::kInvalidPattern;
using pdf417family::LookupPattern;

constexpr int kMaxRecords = 60;
// Caps the samples MeanAlong takes per line, whatever its length.
constexpr int kMaxLineSamples = 32;

// Sampling displacements of ReadCodeword: (across the row, left end along,
// right end along), in steps.
constexpr int kAttempts[15][3] = {{0, 0, 0},  {1, 0, 0},   {-1, 0, 0}, {0, 1, 0},  {0, -1, 0},
                                  {0, 0, 1},  {0, 0, -1},  {0, 1, 1},  {0, -1, -1}, {0, 1, -1},
                                  {0, -1, 1}, {2, 0, 0},   {-2, 0, 0}, {3, 0, 0},  {-3, 0, 0}};

// Number of leading kAttempts rows tried. Example: preset 0 tries the unmoved line, one step
// across each way and the left end moved along; an unknown preset gets 7.
int AttemptCount(int sampleAttempts) {
    switch (sampleAttempts) {
        case 0: return 4;
        case 1: return 7;
        case 2: return 13;
        case 3: return 15;
        default: return 7;
    }
}

// Matches the largest across displacement of the preset's attempts (2 for 13 rows, 3 for 15), so
// ReadCodeword's margins cover the farthest attempt.
int DisplacementMultiplier(int sampleAttempts) { return sampleAttempts == 2 ? 2 : sampleAttempts == 3 ? 3 : 1; }

// 1/256-pixel fixed point, rounded half away from zero.
struct Fixed {
    long row;
    long col;
};
Fixed ToFixed(Point p) { return {RoundHalfAway(p.row * 256), RoundHalfAway(p.col * 256)}; }

int PixelAt(const Raster& raster, Fixed p) {
    return raster.At(static_cast<int>(p.row >> 8), static_cast<int>(p.col >> 8));
}

// The quarter turn of v.
Point QuarterTurn(Point v) { return {-v.col, v.row}; }

bool InsideBy(const Raster& raster, Point p, float rowMargin, float columnMargin) {
    const float b = static_cast<float>(raster.border());
    return p.row >= -b + rowMargin && p.row < static_cast<float>(raster.rows()) + b - rowMargin &&
           p.col >= -b + columnMargin && p.col < static_cast<float>(raster.columns()) + b - columnMargin;
}

struct Record {
    int pattern;
    Segment segment;
};

// Per distinct pattern: how many attempts read it, its first record, and the darkest and lightest
// samples and contrast of its highest-contrast attempt.
struct DistinctPattern {
    int pattern;
    int count;
    int firstRecord;
    int darkest;
    int lightest;
    float contrast;
};

// t counts rows: 0 is line.first and rows is line.second. Example: rows 10 and t 2.5 give the
// point a quarter of the way along.
Point PointOn(const Segment& line, float t, int rows) {
    return line.first + (line.second - line.first) * (t / static_cast<float>(rows));
}

Point RowStep(const Segment& line, int rows) { return (line.second - line.first) / static_cast<float>(rows); }

// The mean grey of min(|ab|, 32) samples at equal steps along a -> b, each
// sample's coordinates clamped into the image.
float MeanAlong(const Raster& raster, Point a, Point b) {
    // Example: a 50-pixel line takes 32 samples 1.5625 pixels apart, the first half a step in.
    const int count = std::min(static_cast<int>(Distance(a, b)), kMaxLineSamples);
    if (count <= 0) return 0;
    const Point step = (b - a) / static_cast<float>(count);
    const Point first = a + step * 0.5f, last = first + step * static_cast<float>(count - 1);
    int sum = 0;
    // With both end samples inside the image, every sample between them on the straight line is
    // inside too.
    if (raster.InImage(first) && raster.InImage(last)) {
        // Every sample lies inside: step in 1/65536 pixel without clamping.
        long row = RoundHalfAway(first.row * 65536), col = RoundHalfAway(first.col * 65536);
        const long rowStep = RoundHalfAway(step.row * 65536), colStep = RoundHalfAway(step.col * 65536);
        for (int k = 0; k < count; ++k, row += rowStep, col += colStep) {
            sum += raster.Row(static_cast<int>(row >> 16))[col >> 16];
        }
    } else {
        const float maxRow = static_cast<float>(raster.rows()) - 1, maxColumn = static_cast<float>(raster.columns()) - 1;
        for (int k = 0; k < count; ++k) {
            const Point p = first + step * static_cast<float>(k);
            sum += raster.At(Raster::Floor(std::clamp(p.row, 0.0f, maxRow)),
                             Raster::Floor(std::clamp(p.col, 0.0f, maxColumn)));
        }
    }
    return static_cast<float>(sum) / static_cast<float>(count);
}

bool RefineBoundaryLine(DecoderState& state, Segment& line, float unit) {
    // Search reach of the three passes for edgePasses 0 to 3; any other value uses the widest row.
    static constexpr int kReaches[5][3] = {{3, 1, 1}, {3, 2, 2}, {4, 2, 2}, {4, 3, 2}, {6, 4, 4}};
    const int preset = state.options.edgePasses;
    const int* reach = kReaches[(preset >= 0 && preset <= 3) ? preset : 4];
    // Coarse to fine: each pass starts from the line the previous one left.
    const float sigmas[3] = {0.3f, 0.15f, 0.08f};
    for (int i = 0; i < 3; ++i) {
        if (!SearchLine(state, line, unit, sigmas[i], reach[i])) return false;
    }
    return true;
}

// The corners A (start side, top), B (start side, bottom), C, D of a
// candidate, oriented so that (A - B) x (C - B) <= 0.
struct Outline {
    Point a, b, c, d;
    bool exchanged;
};

Outline OrientedOutline(const Candidate& candidate) {
    const Point* p = candidate.found;
    // A positive cross product swaps P0 with P1 and P3 with P2, so a mirrored outline is read with
    // the same turning sense; exchanged lets ReadCodewordMatrix turn row directions back.
    if (Cross(p[kP0] - p[kP1], p[kP2] - p[kP1]) > 0) return {p[kP1], p[kP0], p[kP3], p[kP2], true};
    return {p[kP0], p[kP1], p[kP2], p[kP3], false};
}

// Places a one-sided candidate's stop side (c + 2) codewords from its start side.
void PlaceStopSide(Candidate& candidate, Outline& o, int columns) {
    const Point side = o.b - o.a;
    const float length = Length(side);
    if (candidate.width <= 0 || length <= 1) return;
    // The start pattern is one codeword wide, so the far side lies c + 2 codewords along the
    // quarter turn of the start side. Example: 5 columns and width 34 put it 238 pixels away. A
    // zero width or a side of at most 1 pixel leaves the provisional side.
    const Point displacement = (static_cast<float>(columns + 2) * candidate.width / length) * QuarterTurn(side);
    o.d = o.a + displacement;
    o.c = o.b + displacement;
    for (Point* outline : {candidate.found, candidate.extended}) {
        outline[kP3] = outline[kP0] + displacement;
        outline[kP2] = outline[kP1] + displacement;
    }
}

class MatrixReader {
public:
    MatrixReader(DecoderState& state, const SymbolDimensions& dimensions)
        : state_(state), rows_(dimensions.rows), columns_(dimensions.columns), ecCount_(dimensions.ecCount) {
        // Once a reading has this many unreadable codewords, correction gives
        // it up whatever the rest reads, with the same failure record. Only
        // grading needs the rest (its codeword extremes and erasure count).
        const std::optional<int> limit = ErasureLimit(rows_, columns_, ecCount_);
        // Without a limit, or when grading, hopelessAt_ stays at the largest int so a reading
        // never stops early.
        if (limit && !state.options.grading) hopelessAt_ = *limit;
    }

    // Steps 3 to 6: geometry check, edges, scale and boundary lines.
    int Prepare(Outline o, bool oneSided);
    // Reads the left indicators and the data columns; `fitted` places row r
    // at t = (r + 1) slope + offset (the second reading).
    bool Read(bool fitted, float slope, float offset, int& topDown, int& reversed);
    int Correct(CorrectionReport& report);

private:
    // Data codewords are graded; the indicator readings that only probe the
    // row direction are not (half of them sample in the wrong cluster).
    int ReadValue(int cluster, float step, Segment& segment, bool graded) {
        const int pattern = ReadCodeword(state_, cluster, rowHeight_, step, segment, graded);
        // -1 when the line lies too near the image edge or no attempt read a pattern of the wanted
        // cluster.
        return pattern < 0 ? -1 : EntryValue(LookupPattern(pattern));
    }

    DecoderState& state_;
    int rows_;
    int columns_;
    int ecCount_;
    int hopelessAt_ = std::numeric_limits<int>::max();
    bool hopeless_ = false;  // the last reading reached hopelessAt_ unreadable codewords
    float rowHeight_ = 1;
    // Column boundary lines: lines_[0] ends the start pattern, the left indicator lies between
    // lines_[0] and lines_[1], and data column j between lines_[j] and lines_[j + 1]; columns_
    // must not exceed kMaxDataColumns.
    Segment lines_[kMaxDataColumns + 2];
};

int MatrixReader::Prepare(Outline o, bool oneSided) {
    // k counts the codewords across the outline besides the data: 4 for a two-sided outline
    // (start, both indicators, stop), 2 for a one-sided one, whose side was placed c + 2 codewords
    // out.
    const int c = columns_, k = oneSided ? 2 : 4;
    // h is about twice the height and widths about twice the width, so q is the row height in
    // modules. Example: height 100 over 20 rows and width 340 over 10 codewords give 200 x 17 x 10
    // / (680 x 20) = 2.5.
    const float h = std::floor(Length((o.a - o.b) + (o.d - o.c)));
    const float widths = std::floor(Distance(o.d, o.a)) + std::floor(Distance(o.c, o.b));
    const float q = widths > 0 ? h * 17 * static_cast<float>(c + k) / (widths * static_cast<float>(rows_)) : 0;
    // Written as a negated range so a NaN fails too.
    if (!(q >= 0.5f && q <= 10)) return kGeometryError;
    // The top and bottom edges, refined to the strongest contrast. A
    // two-sided symbol's reach one codeword beyond the stop pattern's first
    // bar, to its far end. A one-sided symbol's far side was only placed by
    // the start side's direction; its refined edges correct that direction,
    // which over a long symbol decides which row each codeword is read in.
    const float far = oneSided ? 0.0f : 1.0f / static_cast<float>(c + 3);
    Segment top{o.d + (o.d - o.a) * far, o.a};
    Segment bottom{o.b, o.c + (o.c - o.b) * far};
    // One module along the top edge: its length over 17 modules for each of the c + 3 (one-sided c
    // + 2) codewords it spans before extension.
    const float edgeUnit = std::floor(Distance(o.d, o.a)) / (17.0f * static_cast<float>(oneSided ? c + 2 : c + 3));
    const float sigmas[3] = {0.6f, 0.4f, 0.2f};
    const int reaches[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        if (!SearchLine(state_, top, edgeUnit, sigmas[i], reaches[i]) ||
            !SearchLine(state_, bottom, edgeUnit, sigmas[i], reaches[i])) {
            return kNotFound;
        }
    }
    // Top runs from D to A and bottom from B to C, so the refined ends map back this way.
    o.a = top.second;
    o.d = top.first;
    o.b = bottom.first;
    o.c = bottom.second;
    const float w2 = std::floor(Length((o.a - o.d) + (o.b - o.c)));
    if (w2 <= 0) return kGeometryError;
    // The same ratio as q with the refined width; ReadCodeword sizes its stencil and its across
    // displacements by it.
    rowHeight_ = h * 17 * static_cast<float>(c + k) / (w2 * static_cast<float>(rows_));
    // w2 is about twice the width, so dividing by 2 x 17 modules per codeword gives one module.
    const float unit = w2 / (34.0f * static_cast<float>(c + k));
    const Point stepTop = (o.d - o.a) / static_cast<float>(c + k), stepBottom = (o.c - o.b) / static_cast<float>(c + k);
    // Each boundary starts one codeword step from the previous refined line, so a correction made
    // to one line carries into the start of the next.
    lines_[0] = {o.a + stepTop, o.b + stepBottom};
    if (!RefineBoundaryLine(state_, lines_[0], unit)) return kNotFound;
    for (int j = 0; j <= c; ++j) {
        lines_[j + 1] = {lines_[j].first + stepTop, lines_[j].second + stepBottom};
        if (!RefineBoundaryLine(state_, lines_[j + 1], unit)) return kNotFound;
    }
    return kDecoded;
}

bool MatrixReader::Read(bool fitted, float slope, float offset, int& topDown, int& reversed) {
    state_.matrix.Reset();
    const int R = rows_;
    // Row r's centre in row units along the boundary lines, taken from the established
    // row-position line.
    auto fittedT = [&](int r) { return static_cast<float>(r + 1) * slope + offset; };
    // Only the fitted reading skips rows, those whose centre falls outside 0 to R.
    auto skipped = [&](int r) { return fitted && (fittedT(r) < 0 || fittedT(r) > static_cast<float>(R)); };
    topDown = reversed = 0;
    for (int r = 0; r < R; ++r) {
        if (state_.timer.Expired()) return false;
        if (skipped(r)) continue;
        const float t = fitted ? fittedT(r) : static_cast<float>(r) + 0.5f;
        const Segment indicator{PointOn(lines_[0], t, R), PointOn(lines_[1], t, R)};
        Segment segment = indicator;
        // Rows cycle through clusters 0, 3, 6, and a left indicator's value divided by 30 gives
        // its row group. Example: with R 9, row 4 reads cluster 3 and counts top-down when the
        // value is 30 to 59.
        const int value = ReadValue(3 * (r % 3), 0.2f, segment, false);
        if (value >= 0 && value / 30 == r / 3) ++topDown;
        if (fitted) continue;
        segment = indicator;
        // The same sample read as row R - 1 - r counts for a bottom-up symbol.
        const int mirrored = ReadValue(3 * ((R - 1 - r) % 3), 0.2f, segment, false);
        if (mirrored >= 0 && mirrored / 30 == (R - 1 - r) / 3) ++reversed;
    }
    // A tie reads bottom-up; the fitted reading always reads top-down.
    const bool rowsDown = fitted || topDown > reversed;
    int unreadable = 0;
    hopeless_ = false;
    for (int j = 1; j <= columns_; ++j) {
        if (state_.timer.Expired()) return false;
        const Segment& left = lines_[j];
        const Segment& right = lines_[j + 1];
        // Rows advance by the fitted slope in the second reading; skipped
        // rows leave the segment where it is, so the first row read after
        // them starts where the symbol's first row is fitted.
        const float advance = fitted ? slope : 1.0f;
        int firstRow = 0;
        while (firstRow < R && skipped(firstRow)) ++firstRow;
        // The first read row starts where the fitted line puts it, or at half a row in the first
        // reading.
        const float t0 = fitted && firstRow < R ? fittedT(firstRow) : 0.5f;
        Segment segment{PointOn(left, t0, R), PointOn(right, t0, R)};
        for (int r = firstRow; r < R; ++r) {
            if (skipped(r)) continue;
            const int symbolRow = rowsDown ? r : R - 1 - r;
            MatrixCell& cell = state_.matrix.cells[symbolRow][j - 1];
            // ReadCodeword moves segment to the winning attempt, so each row starts from where the
            // row above was found; the first two rows get a wider displacement step.
            cell.value = ReadValue(3 * (symbolRow % 3), r < 2 ? 0.4f : 0.3f, segment, true);
            // The count runs over the whole matrix; at the limit the reading stops but reports
            // success, leaving Correct to report the failure without decoding.
            if (cell.value < 0 && ++unreadable >= hopelessAt_) {
                hopeless_ = true;
                return true;
            }
            segment.first = segment.first + RowStep(left, R) * advance;
            segment.second = segment.second + RowStep(right, R) * advance;
        }
    }
    return true;
}

int MatrixReader::Correct(CorrectionReport& report) {
    int code = kErasureLimit;
    if (hopeless_) {
        // What correction reports for such a reading: any count at or above
        // the limit leaves the unused error correction at 0.
        report = {};
        report.corrected = ecCount_;
        report.erasures = hopelessAt_;
    } else {
        for (int r = 0; r < rows_; ++r) {
            for (int j = 0; j < columns_; ++j) {
                state_.data.codewords[r * columns_ + j] = state_.matrix.cells[r][j].value;
            }
        }
        code = DecodeCodewordSequence(state_.data, rows_, columns_, ecCount_, state_.correction,
                                      state_.timer.AsStopCheck(), report);
    }
    state_.grading.corrected = report.corrected;
    state_.grading.erasures = report.erasures;
    state_.grading.capacity = ecCount_;
    return code;
}

}  // namespace

// Clears every cell, so rows a fitted reading skips never keep values from an earlier reading.
void CodewordMatrix::Reset() {
    for (auto& row : cells) {
        for (MatrixCell& cell : row) cell = MatrixCell{};
    }
}

void SampleModules(const Raster& raster, const Segment& segment, float rowHeight, int samples[17]) {
    // 0.11 of a module along the codeword: the stencil's unit step.
    const Point along = (segment.second - segment.first) * (0.11f / kModulesPerCodeword);
    const Fixed a = ToFixed(along), c = ToFixed(QuarterTurn(along) * rowHeight);
    // An along step of more than half a pixel in rows (a.row above 128) adds two samples at 1.5
    // steps each way.
    const bool wide = 2 * std::labs(a.row) > 256;
    const Fixed h = ToFixed(along * 1.5f);
    auto centreOf = [&](int m) {
        return ToFixed(segment.first +
                       (segment.second - segment.first) * ((static_cast<float>(m) + 0.5f) / kModulesPerCodeword));
    };
    // Every stencil point lies within the box of the outer module centres
    // widened by the stencil's reach (and a pixel for rounding): when that
    // box is readable, the pixels are read without a check each.
    const Fixed first = centreOf(0), last = centreOf(kModulesPerCodeword - 1);
    const long reachRow = 2 * std::max(std::labs(a.row), std::labs(c.row)) + 256;
    const long reachCol = 2 * std::max(std::labs(a.col), std::labs(c.col)) + 256;
    const bool inside =
        raster.Readable(static_cast<int>((std::min(first.row, last.row) - reachRow) >> 8),
                        static_cast<int>((std::min(first.col, last.col) - reachCol) >> 8)) &&
        raster.Readable(static_cast<int>((std::max(first.row, last.row) + reachRow) >> 8),
                        static_cast<int>((std::max(first.col, last.col) + reachCol) >> 8));
    for (int m = 0; m < kModulesPerCodeword; ++m) {
        const Fixed p = centreOf(m);
        auto at = [&](long dr, long dc) {
            const Fixed q{p.row + dr, p.col + dc};
            return inside ? raster.Row(static_cast<int>(q.row >> 8))[q.col >> 8] : PixelAt(raster, q);
        };
        // Weights: the centre and the four one-step points 2 each, the four two-step points 1
        // each, 14 in all; the wide stencil's two extra points add 2 each, 18 in all. The integer
        // division truncates.
        int sum = 2 * (at(0, 0) + at(a.row, a.col) + at(-a.row, -a.col) + at(c.row, c.col) + at(-c.row, -c.col)) +
                  at(2 * a.row, 2 * a.col) + at(-2 * a.row, -2 * a.col) + at(2 * c.row, 2 * c.col) +
                  at(-2 * c.row, -2 * c.col);
        int divisor = 14;
        if (wide) {
            sum += 2 * (at(h.row, h.col) + at(-h.row, -h.col));
            divisor = 18;
        }
        samples[m] = sum / divisor;
    }
}

int ReadCodeword(DecoderState& state, int cluster, float rowHeight, float step, Segment& segment, bool graded) {
    const Raster& raster = state.raster;
    const Point along = (segment.second - segment.first) / kModulesPerCodeword;
    // Perpendicular to the codeword and one row height (rowHeight modules) long.
    const Point across = Unit(QuarterTurn(along)) * (rowHeight * Length(along));
    const float module = std::max(std::fabs(along.row), std::fabs(along.col));
    const float margin = std::floor(4 * module + 1);
    const int g = DisplacementMultiplier(state.options.sampleAttempts);
    const Point oAlong = along * 0.11f, oAcross = QuarterTurn(oAlong) * rowHeight;
    // The margins cover the stencil's two-step reach, the farthest displacement of g x step rows
    // across and g x step modules along, and a pixel.
    const float rowMargin = std::floor(std::max(std::fabs(2 * oAlong.row), std::fabs(2 * oAcross.row)) +
                                       static_cast<float>(g) * step * (std::fabs(across.row) + std::fabs(along.row)) + 1);
    const float columnMargin = std::floor(std::max(std::fabs(2 * oAlong.col), std::fabs(2 * oAcross.col)) +
                                          static_cast<float>(g) * step * (std::fabs(across.col) + std::fabs(along.col)) + 1);
    for (const Point end : {segment.first, segment.second}) {
        // An end too near the image edge fails the codeword with -1 before any sampling.
        if (!InsideBy(raster, end, margin, margin) || !InsideBy(raster, end, rowMargin, columnMargin)) return -1;
    }
    // A negative cluster accepts any cluster and tries only the unmoved line.
    const int attempts = cluster < 0 ? 1 : AttemptCount(state.options.sampleAttempts);
    Record records[kMaxRecords];
    DistinctPattern distinct[kMaxRecords];
    int recordCount = 0, distinctCount = 0;
    for (int k = 0; k < attempts; ++k) {
        // Across shifts move both ends alike; along shifts move each end separately, so equal
        // values slide the sampled line and unequal ones stretch or shrink it.
        const Point shift = across * (static_cast<float>(kAttempts[k][0]) * step);
        const Segment moved{segment.first + shift + along * (static_cast<float>(kAttempts[k][1]) * step),
                            segment.second + shift + along * (static_cast<float>(kAttempts[k][2]) * step)};
        int samples[kModulesPerCodeword];
        SampleModules(raster, moved, rowHeight, samples);
        float contrast = 0;
        const int pattern = ModulePattern(samples, contrast);
        const uint16_t entry = LookupPattern(pattern);
        if (entry == kInvalidPattern || (cluster >= 0 && EntryCluster(entry) != cluster)) continue;
        if (recordCount == kMaxRecords) break;
        // The recorded segment lies halfway between the given line and the attempt, so a winning
        // displaced attempt moves the line only half way.
        records[recordCount] = {pattern, {Midpoint(segment.first, moved.first), Midpoint(segment.second, moved.second)}};
        int d = 0;
        while (d < distinctCount && distinct[d].pattern != pattern) ++d;
        // A new pattern starts at count 0 and contrast -1, so any attempt with a contrast above -1
        // sets its extremes.
        if (d == distinctCount) distinct[distinctCount++] = {pattern, 0, recordCount, kWhite, 0, -1};
        // For grading, the pattern's cleanest sampling.
        if (contrast > distinct[d].contrast) {
            const auto [darkest, lightest] = std::minmax_element(samples, samples + kModulesPerCodeword);
            distinct[d].darkest = *darkest;
            distinct[d].lightest = *lightest;
            distinct[d].contrast = contrast;
        }
        ++distinct[d].count;
        ++recordCount;
        // Without voting the first matching attempt decides.
        if (!state.options.votedSampling) break;
    }
    if (distinctCount == 0) return -1;
    int winner = 0;
    // Strictly more votes win; a tie keeps the pattern read first.
    for (int d = 1; d < distinctCount; ++d) {
        if (distinct[d].count > distinct[winner].count) winner = d;
    }
    // The caller's segment becomes the winner's first recorded position, where the next row
    // starts.
    segment = records[distinct[winner].firstRecord].segment;
    if (graded && state.options.grading) state.grading.NoteCodeword(distinct[winner].darkest, distinct[winner].lightest,
                                                          distinct[winner].contrast);
    return distinct[winner].pattern;
}

// Difference of the mean grey 0.4 units to either side of the line: positive when the side along n
// is the lighter. Lines under 3 pixels score 0.
int LineScore(const Raster& raster, const Segment& line, float unit) {
    const Point d = line.second - line.first;
    const float length = Length(d);
    if (length < 3) return 0;
    const Point n{d.col / length, -d.row / length};
    const Point half = n * (0.4f * unit);
    return static_cast<int>(MeanAlong(raster, line.first + half, line.second + half) -
                            MeanAlong(raster, line.first - half, line.second - half));
}

bool SearchLine(DecoderState& state, Segment& line, float unit, float sigma, int reach) {
    const Point d = line.second - line.first;
    const float length = Length(d);
    // A zero-length line has nothing to search: only the time-out decides.
    if (length <= 0) return !state.timer.Expired();
    const Point n = Point{d.col / length, -d.row / length} * (sigma * unit);
    const Segment origin = line;
    int best = LineScore(state.raster, origin, unit);
    auto value = [](int i) { return (i % 2 == 1) ? (i + 1) / 2 : -(i / 2); };  // 0, 1, -1, 2, -2, ...
    for (int i = 0; i <= 2 * reach; ++i) {
        const int shift = value(i);
        for (int j = 0; j <= 2 * reach; ++j) {
            const int tilt = value(j);
            // Shift moves both ends along n; tilt moves them oppositely, turning the line about
            // its midpoint.
            const Segment trial{origin.first + n * static_cast<float>(shift - tilt),
                                origin.second + n * static_cast<float>(shift + tilt)};
            const int score = LineScore(state.raster, trial, unit);
            // A trial must beat the best by more than one grey level, so among near-equal scores
            // the smaller displacement, tried first, stays.
            if (score > best + 1) {
                best = score;
                line = trial;
            }
        }
        // Checked after each shift's row of trials; a time-out fails the search.
        if (state.timer.Expired()) return false;
    }
    return true;
}

int ReadCodewordMatrix(DecoderState& state, Candidate& candidate, const SymbolDimensions& dimensions,
                       MatrixReading& reading) {
    reading = {};
    Outline o = OrientedOutline(candidate);
    if (candidate.oneSided) PlaceStopSide(candidate, o, dimensions.columns);
    MatrixReader reader(state, dimensions);
    int code = reader.Prepare(o, candidate.oneSided);
    if (code != kDecoded) return code;
    int topDown = 0, reversed = 0;
    if (!reader.Read(false, 0, 0, topDown, reversed)) return kNotFound;
    // With unexchanged corners A is P0, so a bottom-up majority puts the first row at P1;
    // exchanged corners invert this. A tie gives false either way.
    reading.firstRowAtP1 = o.exchanged ? topDown > reversed : reversed > topDown;
    code = reader.Correct(reading.report);
    // The second reading runs only after a failed first one, with row fitting on, an established
    // row-position line and time left.
    if (code == kDecoded || !state.options.rowLineFit || !dimensions.lineEstablished || state.timer.stopped()) {
        return code;
    }
    // Second reading, rows placed by the row-position line (measured from P0;
    // from A it runs the other way when the corners were exchanged).
    const float slope = o.exchanged ? -dimensions.slope : dimensions.slope;
    // For exchanged corners the line is mirrored: t'(r) = (r + 1)(-slope) + R - offset = R - t(r).
    const float offset = o.exchanged ? static_cast<float>(dimensions.rows) - dimensions.offset : dimensions.offset;
    // Grading restarts for the symbol before the second reading samples again.
    state.grading.ResetSymbol();
    if (!reader.Read(true, slope, offset, topDown, reversed)) return kNotFound;
    // The fitted reading counts only top-down matches, so the first row lies at P1 only when the
    // corners were exchanged and some indicator matched.
    reading.firstRowAtP1 = o.exchanged ? topDown > 0 : false;
    CorrectionReport second;
    const int retry = reader.Correct(second);
    if (retry == kDecoded) {
        reading.report = second;
        return retry;
    }
    // When the retry fails, the first reading's code and report stand.
    return code;
}

}  // namespace symdec::pdf417
