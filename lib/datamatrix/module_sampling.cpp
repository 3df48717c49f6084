/*
 * Turns a fitted candidate into a binary module matrix. Each module's centre is its ideal grid
 * position plus a per-column and a per-row correction; the grey around that centre is averaged
 * from nine pixels and classified against a global threshold and, inside the border, against its
 * four neighbours. SampleModules picks one of three correction estimators: a per-module tracker
 * for pre-filters 5 and 6, a line-shift search with refinement that is kept in SamplingState until
 * ForgetTimingEstimate, or edge tracing along the timing patterns. SampleGreyModules repeats the
 * sampling on the caller's image and takes its threshold and contrast from the timing-pattern
 * levels. Both fill the decoder's offset, grey and matrix tables, so ModuleCentre reflects the
 * last sampling.
 */
#include "datamatrix/module_sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datamatrix/decoder_context.h"
#include "datamatrix/image_access.h"
#include "datamatrix/result_writer.h"

namespace symdec::dm {
namespace {

// Pre-filter numbers for which SampleModules uses the per-module tracker instead of the line-shift
// estimate, on attempts 0 and 1 alike.
constexpr int kMaximumFilter = 5;
constexpr int kSharpenDilate = 6;
// Bound on any position correction, per axis. Clamped applies it in modules, and TraceTimingEdges
// applies it in symbol units as 0.3 divided by the module count.
constexpr float kMaxCorrection = 0.3f;  // modules

// A displacement in module units; it is divided by the module count of its axis before it is added
// to the symbol coordinates u and w.
struct Offset {
    float u;  // modules across the columns
    float w;  // modules down the rows
};

// Symbol coordinates of a module centre with the grid offset. w falls as the row rises, so with 10
// rows, row 0 (bottom) lies at w = 0.95 + dw and row 9 at 0.05 + dw.
double IdealU(const Candidate& c, int column) { return (column + 0.5) / c.moduleColumns + c.du; }
double IdealW(const Candidate& c, int row) { return 1.0 - (row + 0.5) / c.moduleRows + c.dw; }

// Every fitted corner must lie at least half the larger module pitch plus one pixel inside the
// image; for example, pitch 6 gives a 4-pixel margin on each side.
bool CornersInside(const DmDecoder& d) {
    const Candidate& c = d.candidate;
    const float margin = std::max(c.pitchRows, c.pitchColumns) / 2 + 1;
    for (const Point& p : c.fit) {
        if (p.row < margin || p.column < margin || p.row > d.image.height - 1 - margin ||
            p.column > d.image.width - 1 - margin) {
            return false;
        }
    }
    return true;
}

// Mean grey of nine samples: the point and eight around it at `radius`
// modules (axes) and 2/3 of it (diagonals).
int MeanAround(const DmDecoder& d, double u, double w, float radius) {
    const Candidate& c = d.candidate;
    // The radius is in modules and is converted per axis to symbol units. The diagonals sit at
    // 0.667 of it on each axis, about 0.94 radius from the centre.
    const double ru = radius / c.moduleColumns;
    const double rw = radius / c.moduleRows;
    const double du = 0.667 * ru;
    const double dw = 0.667 * rw;
    const double points[9][2] = {{0, 0},   {ru, 0},  {-ru, 0}, {0, rw},  {0, -rw},
                                 {du, dw}, {du, -dw}, {-du, dw}, {-du, -dw}};
    int sum = 0;
    for (const auto& p : points) {
        const Point at = c.transform.Map(u + p[0], w + p[1]);
        sum += PixelClamped(d.image, at.row, at.column);
    }
    return sum / 9;
}

Offset Clamped(Offset o) {
    return {std::clamp(o.u, -kMaxCorrection, kMaxCorrection), std::clamp(o.w, -kMaxCorrection, kMaxCorrection)};
}

// Timing tracker (pre-filters 5 and 6): walks a dark timing module's
// displacement toward the spot where nine samples around it are darkest.
Offset TrackModule(const DmDecoder& d, int row, int column) {
    // Trial steps: staying put, four axis steps of 0.081 module and four diagonals of 0.054 on
    // each axis. The search factor scales all of them.
    static constexpr Offset kTrials[9] = {{0, 0},          {0.081f, 0},     {0, -0.081f},
                                          {0.054f, -0.054f}, {-0.054f, -0.054f}, {0.054f, 0.054f},
                                          {-0.081f, 0},    {0, 0.081f},     {-0.054f, 0.054f}};
    const Candidate& c = d.candidate;
    const double u0 = IdealU(c, column);
    const double w0 = IdealW(c, row);
    const int dark = DarkValue(c);
    Offset displacement{0, 0};
    float factor = 1.0f;
    // Seven rounds; each scores the nine trials around the current displacement by how close their
    // nine-sample mean comes to the dark level.
    for (int i = 0; i < 7; ++i) {
        int best = 1 << 30;
        int winner = 0;
        for (int k = 0; k < 9; ++k) {
            const Offset trial{displacement.u + factor * kTrials[k].u, displacement.w + factor * kTrials[k].w};
            const int score = std::abs(
                MeanAround(d, u0 + trial.u / c.moduleColumns, w0 + trial.w / c.moduleRows, 0.201f) - dark);
            if (score < best) {
                best = score;
                winner = k;
            }
        }
        // A damped step toward the winning trial.
        displacement = Clamped({displacement.u + 0.7f * factor * kTrials[winner].u,
                                displacement.w + 0.7f * factor * kTrials[winner].w});
        // A perfect match ends the search early.
        if (best == 0) break;
        // When staying put wins and the factor is below 2, the search widens (×1.8 after the first
        // round, ×1.63 after the second, less later); any winning move narrows it by 0.8.
        factor *= winner == 0 && factor < 2.0f ? 1.0f / static_cast<float>(i + 2) + 1.3f : 0.8f;
    }
    return displacement;
}

// The second estimator (pre-filters 0 to 4): a common shift of the whole
// timing line found on a 0.05-module lattice, then two refining steps per
// dark module (0.29, then 0.094 module).
Offset CommonLineShift(const DmDecoder& d, bool column) {
    const Candidate& c = d.candidate;
    const int dark = DarkValue(c);
    // `column` selects the right timing column, with one entry per module row; otherwise the top
    // timing row is used, with one entry per module column.
    const int n = column ? c.moduleRows : c.moduleColumns;
    Offset best{0, 0};
    long bestScore = -1;
    // 13 × 13 shifts on a 0.05-module lattice, reaching ±0.3 module per axis, the same limit as
    // kMaxCorrection.
    for (int i = -6; i <= 6; ++i) {
        for (int j = -6; j <= 6; ++j) {
            const Offset shift{0.05f * i, 0.05f * j};
            long score = 0;
            for (int k = 0; k < n; ++k) {
                const int row = column ? k : c.moduleRows - 1;
                const int col = column ? c.moduleColumns - 1 : k;
                const Point at = c.transform.Map(IdealU(c, col) + shift.u / c.moduleColumns,
                                                 IdealW(c, row) + shift.w / c.moduleRows);
                // Timing modules alternate, starting with the dark level at k = 0. The score sums
                // the absolute grey differences from this pattern.
                const int expected = k % 2 == 0 ? dark : 255 - dark;
                score += std::abs(PixelClamped(d.image, at.row, at.column) - expected);
            }
            // Ties go to the shift nearer zero by |i| + |j|, so on a flat image the unshifted grid
            // wins.
            if (bestScore < 0 || score < bestScore || (score == bestScore && std::abs(i) + std::abs(j) <
                                                                                   std::abs(best.u / 0.05f) + std::abs(best.w / 0.05f))) {
                bestScore = score;
                best = shift;
            }
        }
    }
    return best;
}

// Two rounds of five candidates (stay, then ±step on each axis), each clamped, keeping the one
// whose nine-sample mean is nearest the dark level. Staying is scored first, so the displacement
// moves only on a strictly better score.
Offset RefineModule(const DmDecoder& d, int row, int column, Offset start) {
    static constexpr Offset kDirections[5] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const Candidate& c = d.candidate;
    const double u0 = IdealU(c, column);
    const double w0 = IdealW(c, row);
    const int dark = DarkValue(c);
    Offset displacement = start;
    for (float step : {0.29f, 0.094f}) {
        int best = 1 << 30;
        Offset winner = displacement;
        for (const Offset& direction : kDirections) {
            const Offset trial = Clamped({displacement.u + step * direction.u, displacement.w + step * direction.w});
            const int score = std::abs(
                MeanAround(d, u0 + trial.u / c.moduleColumns, w0 + trial.w / c.moduleRows, 0.2f) - dark);
            if (score < best) {
                best = score;
                winner = trial;
            }
        }
        displacement = winner;
    }
    return displacement;
}

// Fills the tables of a timing line from the displacements of its dark
// modules (every second one from the L); the modules between two take
// their mean, the last module keeps 0.
template <class Estimate>
void FillFromTimingModules(DmDecoder& d, Estimate estimate) {
    const Candidate& c = d.candidate;
    SamplingState& s = d.sampling;
    const int rows = c.moduleRows;
    const int columns = c.moduleColumns;
    // Even rows of the right column and even columns of the top row are the dark timing modules.
    // Their displacements become symbol units by dividing u by the column count and w by the row
    // count.
    for (int r = 0; r < rows; r += 2) {
        const Offset o = estimate(r, columns - 1, true);
        s.offsets.rowU[static_cast<size_t>(r)] = o.u / columns;
        s.offsets.rowW[static_cast<size_t>(r)] = o.w / rows;
    }
    for (int col = 0; col < columns; col += 2) {
        const Offset o = estimate(rows - 1, col, false);
        s.offsets.columnU[static_cast<size_t>(col)] = o.u / columns;
        s.offsets.columnW[static_cast<size_t>(col)] = o.w / rows;
    }
    // Odd entries take the mean of their even neighbours, and then the last entry is zeroed. With
    // 10 modules, entries 1 to 7 are interpolated and 9 becomes 0; with an odd count, the
    // estimated last entry is overwritten.
    auto interpolate = [](std::array<float, kMaxSymbolModules>& a, int n) {
        for (int i = 1; i + 1 < n; i += 2) a[static_cast<size_t>(i)] = (a[static_cast<size_t>(i - 1)] + a[static_cast<size_t>(i + 1)]) / 2;
        a[static_cast<size_t>(n - 1)] = 0.0f;
    };
    interpolate(s.offsets.rowU, rows);
    interpolate(s.offsets.rowW, rows);
    interpolate(s.offsets.columnU, columns);
    interpolate(s.offsets.columnW, columns);
}

void TrackTimingPatterns(DmDecoder& d) {
    FillFromTimingModules(d, [&](int row, int column, bool) { return TrackModule(d, row, column); });
}

void EstimateFromTimingPatterns(DmDecoder& d) {
    SamplingState& s = d.sampling;
    // A kept estimate is reused without any image access. ForgetTimingEstimate must clear it after
    // each new grid fit, or the old fit's corrections would be applied.
    if (s.estimateKept) {
        s.offsets = s.estimate;
        return;
    }
    // rowShift comes from the right column and seeds the row tables; columnShift comes from the
    // top row and seeds the column tables, matching the third argument of FillFromTimingModules.
    const Offset rowShift = CommonLineShift(d, true);
    const Offset columnShift = CommonLineShift(d, false);
    FillFromTimingModules(d, [&](int row, int column, bool rightColumn) {
        return RefineModule(d, row, column, rightColumn ? rowShift : columnShift);
    });
    // Index 0, the bottom row and the left column, gets no correction. The kept copy is taken
    // after this zeroing.
    s.offsets.rowU[0] = s.offsets.rowW[0] = 0.0f;
    s.offsets.columnU[0] = s.offsets.columnW[0] = 0.0f;
    s.estimate = s.offsets;
    s.estimateKept = true;
}

}  // namespace

double TraceEdge(const DmDecoder& d, bool column, double fixed, double ideal, double moduleSpan, bool fromDark,
                 bool* found) {
    const Candidate& c = d.candidate;
    constexpr int kSteps = 16;
    const int dark = DarkValue(c);
    // Samples are inverted when DarkValue is non-zero, so the crossing test always sees the
    // symbol's dark modules as low greys.
    auto sample = [&](double t) {
        const Point at = column ? c.transform.Map(fixed, t) : c.transform.Map(t, fixed);
        const int v = PixelClamped(d.image, at.row, at.column);
        return dark == 0 ? v : 255 - v;  // as for a dark symbol
    };
    double bestPosition = ideal;
    double bestDistance = 1e9;
    if (found != nullptr) *found = false;
    // Seventeen samples spread evenly over one moduleSpan centred on `ideal`; t grows in the
    // direction of increasing u or w.
    const double start = ideal - moduleSpan / 2;
    const double step = moduleSpan / kSteps;
    int previous = sample(start);
    for (int i = 1; i <= kSteps; ++i) {
        const double t = start + i * step;
        const int v = sample(t);
        // `fromDark` looks for a dark-to-light step in sample order; otherwise it looks for a
        // light-to-dark step.
        const bool crosses = fromDark ? previous <= 127 && v > 127 : previous > 127 && v <= 127;
        if (crosses) {
            // Linear interpolation of mid-grey 127.5 between the two samples; for example,
            // previous 100 and v 200 put the crossing 0.275 of a step past the previous sample.
            const double fraction = std::abs(v - previous) > 0 ? std::abs(127.5 - previous) / std::abs(v - previous) : 0.5;
            const double at = t - step + fraction * step;
            // When several crossings are found, the one nearest `ideal` wins.
            if (std::abs(at - ideal) < bestDistance) {
                bestDistance = std::abs(at - ideal);
                bestPosition = at;
                if (found != nullptr) *found = true;
            }
        }
        previous = v;
    }
    return bestPosition;
}

namespace {

// The third attempt: every column position from the edges of the top
// timing row, every row position from those of the right timing column; a
// module's centre lies midway between its two edges.
void TraceTimingEdges(DmDecoder& d) {
    const Candidate& c = d.candidate;
    SamplingState& s = d.sampling;
    const int rows = c.moduleRows;
    const int columns = c.moduleColumns;
    // One more entry than modules: edge k is the boundary in front of module k.
    std::array<double, kMaxSymbolModules + 1> edge{};

    const double topW = IdealW(c, rows - 1);
    const double spanU = 1.0 / columns;
    // The outer edges stay on the grid borders, and only the inner edges are traced. The search
    // runs with increasing u, from column col to col + 1, so the module before the edge is dark
    // when col is even.
    edge[0] = c.du;
    edge[static_cast<size_t>(columns)] = 1.0 + c.du;
    for (int col = 0; col + 1 < columns; ++col) {
        edge[static_cast<size_t>(col + 1)] = TraceEdge(d, false, topW, (col + 1) * spanU + c.du, spanU, col % 2 == 0, nullptr);
    }
    for (int col = 0; col < columns; ++col) {
        // The midpoint of a column's two edges minus its ideal centre, limited to 0.3 module. Only
        // columnU and rowW are set here; columnW and rowU keep the zero set by SampleModules.
        const double centre = (edge[static_cast<size_t>(col)] + edge[static_cast<size_t>(col + 1)]) / 2;
        s.offsets.columnU[static_cast<size_t>(col)] = static_cast<float>(
            std::clamp(centre - IdealU(c, col), -kMaxCorrection * spanU, kMaxCorrection * spanU));
    }

    // Rows from the bottom: w decreases upward.
    const double rightU = IdealU(c, columns - 1);
    const double spanW = 1.0 / rows;
    // Edge 0 is the bottom border at w = 1 + dw. TraceEdge walks with increasing w, downward from
    // row + 1 to row, so the module before the edge is row + 1, which is dark when row is odd.
    edge[0] = 1.0 + c.dw;
    edge[static_cast<size_t>(rows)] = c.dw;
    for (int row = 0; row + 1 < rows; ++row) {
        edge[static_cast<size_t>(row + 1)] = TraceEdge(d, true, rightU, 1.0 - (row + 1) * spanW + c.dw, spanW, row % 2 == 1, nullptr);
    }
    for (int row = 0; row < rows; ++row) {
        const double centre = (edge[static_cast<size_t>(row)] + edge[static_cast<size_t>(row + 1)]) / 2;
        s.offsets.rowW[static_cast<size_t>(row)] = static_cast<float>(
            std::clamp(centre - IdealW(c, row), -kMaxCorrection * spanW, kMaxCorrection * spanW));
    }
}

// Grey difference from the neighbours beyond which a module is taken by its
// contrast to them alone.
int NeighbourContrast(float pitch, bool lightOnDark, float lightShare, float darkShare) {
    // The base is wide (16) when a light symbol's dark share is at least 1 or a dark symbol's
    // light share is below 1, else 12. It doubles for pitches from 4 to under 9 pixels and becomes
    // 64 from 9 up.
    const bool wide = lightOnDark ? !(darkShare < 1.0f) : lightShare < 1.0f;
    const int base = wide ? 16 : 12;
    if (pitch < 4.0f) return base;
    if (pitch < 9.0f) return 2 * base;
    return 64;
}

}  // namespace

Point ModuleCentre(const DmDecoder& d, int row, int column) {
    const Candidate& c = d.candidate;
    const SamplingState& s = d.sampling;
    // Each module's correction is the sum of its column's and its row's entries, so tables
    // estimated along the two timing lines shift the whole grid.
    const double u = IdealU(c, column) + s.offsets.columnU[static_cast<size_t>(column)] + s.offsets.rowU[static_cast<size_t>(row)];
    const double w = IdealW(c, row) + s.offsets.columnW[static_cast<size_t>(column)] + s.offsets.rowW[static_cast<size_t>(row)];
    return c.transform.Map(u, w);
}

bool SampleModules(DmDecoder& d, int attempt) {
    const Candidate& c = d.candidate;
    const int rows = c.moduleRows;
    const int columns = c.moduleColumns;
    // Sizes outside 8 to kMaxSymbolModules are refused before any table is indexed.
    if (rows < 8 || columns < 8 || rows > kMaxSymbolModules || columns > kMaxSymbolModules) return false;
    const bool inside = CornersInside(d);
    // Attempts 1 and 2 need the corner margin. Attempt 0 runs without it too, but then with no
    // corrections.
    if (attempt != kNormalSampling && !inside) return false;

    SamplingState& s = d.sampling;
    // Corrections from a previous sampling are cleared first, because the estimators fill only
    // some of the tables.
    s.offsets = ModuleOffsets{};
    if (inside) {
        if (attempt == kEdgeTracedSampling) {
            TraceTimingEdges(d);
        } else if (d.options.prefilter == kMaximumFilter || d.options.prefilter == kSharpenDilate) {
            TrackTimingPatterns(d);
        } else if (attempt == kCorrectedSampling) {
            EstimateFromTimingPatterns(d);
        }
    }

    const bool lightOnDark = c.polarity == kLightOnDark;
    int light = d.search.shareLight;
    int dark = d.search.shareDark;
    // Small symbols add 3 − rows/12 to the share of the background colour (dark for a light
    // symbol): 3 for 8 to 11 rows, 1 for 24 to 35, and 0 for 36.
    if (rows < 37) (lightOnDark ? dark : light) += 3 - rows / 12;
    light = std::min(light, 9);
    dark = std::min(dark, 9);
    const float sum = static_cast<float>(light + dark);
    // Balance of the two shares: near 1 when they are equal and 0 when one is zero. It scales the
    // sampling spread, so with a zero share all nine samples fall on the centre.
    const float m = 2.0f * static_cast<float>(std::min(light, dark)) / (sum + 0.01f);
    const float pitch = (c.pitchRows + c.pitchColumns) / 2;
    const float a = 0.19f * m * pitch;
    const float b = 0.13f * m * pitch;
    // The threshold moves 400/sum grey levels per unit of share difference, clamped to 1..254.
    // Light 5 and dark 4 give 127 + 44 = 171; light 6 and dark 3 already reach 254.
    const int threshold = sum == 0 ? 127 : std::clamp(127 + static_cast<int>(400 * (light - dark) / sum), 1, 254);
    const float lightShare = sum == 0 ? 1.0f : 2.0f * light / sum;
    const float darkShare = sum == 0 ? 1.0f : 2.0f * dark / sum;
    const int contrast = NeighbourContrast(pitch, lightOnDark, lightShare, darkShare);

    const WorkingImage& image = d.image;
    // Greys are stored row-major with kMatrixStride entries per row, the same layout as the
    // matrix.
    auto grey = [&](int r, int col) -> int { return s.grey[static_cast<size_t>(r * kMatrixStride + col)]; };
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            const Point p = ModuleCentre(d, r, col);
            // Nine pixels: the centre, four at distance a along the axes, and four diagonals
            // offset by b on each axis.
            const int total = PixelClamped(image, p.row, p.column) + PixelClamped(image, p.row - a, p.column) +
                              PixelClamped(image, p.row + a, p.column) + PixelClamped(image, p.row, p.column - a) +
                              PixelClamped(image, p.row, p.column + a) + PixelClamped(image, p.row - b, p.column - b) +
                              PixelClamped(image, p.row - b, p.column + b) + PixelClamped(image, p.row + b, p.column - b) +
                              PixelClamped(image, p.row + b, p.column + b);
            s.grey[static_cast<size_t>(r * kMatrixStride + col)] = static_cast<uint8_t>(total / 9);
        }
    }

    uint8_t* matrix = d.symbol.matrix.data();
    int ones = 0;
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            int g = grey(r, col);
            uint8_t value;
            // Border modules (the L and the timing patterns) are classified by the threshold alone
            // and are not counted in `ones`.
            if (r == 0 || col == 0 || r == rows - 1 || col == columns - 1) {
                value = lightOnDark ? g > threshold : g <= threshold;
            } else {
                const int n = (grey(r - 1, col) + grey(r + 1, col) + grey(r, col - 1) + grey(r, col + 1)) / 4;
                // The cut lies 3/8 of the way from the threshold toward the neighbours' mean; for
                // example, threshold 127 and neighbours at 200 give 154.
                const int cut = (5 * threshold + 3 * n) / 8;
                if (lightOnDark) {
                    // A module more than `contrast` darker than its neighbours counts as
                    // background whatever the cut.
                    if (g < n - contrast) g = 0;
                    value = g > cut;
                } else {
                    // A module more than `contrast` lighter than its neighbours is background;
                    // otherwise it is a symbol module at or below the cut.
                    value = g > n + contrast ? 0 : g <= cut;
                }
                ones += value;
            }
            matrix[r * kMatrixStride + col] = value;
        }
    }
    const int interior = (rows - 2) * (columns - 2);
    // The matrix stays written even on failure. With 10 × 10 modules the interior holds 64, so 13
    // to 51 symbol modules pass.
    return 5 * ones > interior && 5 * ones < 4 * interior;
}

void ForgetTimingEstimate(DmDecoder& d) { d.sampling.estimateKept = false; }

bool SampleGreyModules(DmDecoder& d) {
    const Candidate& c = d.candidate;
    const int rows = c.moduleRows;
    const int columns = c.moduleColumns;
    if (rows < 8 || columns < 8 || rows > kMaxSymbolModules || columns > kMaxSymbolModules) return false;
    SamplingState& s = d.sampling;
    s.offsets = ModuleOffsets{};
    // Uses the line-shift estimate, reusing a kept one, whenever the corners have the margin;
    // otherwise no corrections are applied.
    if (CornersInside(d)) EstimateFromTimingPatterns(d);

    // Caller pixels per working-image pixel.
    const bool half = c.halfResolution;
    // For example, a half-resolution candidate at search level 1 gives 4 caller pixels per working
    // pixel, so pitch and spread are scaled by 4.
    const float scale = (half ? 2.0f : 1.0f) * (d.options.searchLevel == 1 ? 2.0f : 1.0f);
    const float pitch = scale * (c.pitchRows + c.pitchColumns) / 2;
    // Unlike SampleModules, the spread here is not reduced by any share balance.
    const float a = 0.19f * pitch;
    const float b = 0.13f * pitch;
    const CallerImage& caller = d.caller;
    auto pixel = [&](float row, float column) {
        // Positions are floored and clamped to the caller image, so samples beyond an edge repeat
        // the border pixel.
        const int r = std::clamp(static_cast<int>(std::floor(row)), 0, caller.height - 1);
        const int col = std::clamp(static_cast<int>(std::floor(column)), 0, caller.width - 1);
        return static_cast<int>(caller.rows[r][col]);
    };
    auto grey = [&](int r, int col) -> int { return s.grey[static_cast<size_t>(r * kMatrixStride + col)]; };
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            const Point q = ModuleCentre(d, r, col);
            const Point p{CallerPosition(d, q.row, half), CallerPosition(d, q.column, half)};
            const int total = pixel(p.row, p.column) + pixel(p.row - a, p.column) + pixel(p.row + a, p.column) +
                              pixel(p.row, p.column - a) + pixel(p.row, p.column + a) + pixel(p.row - b, p.column - b) +
                              pixel(p.row - b, p.column + b) + pixel(p.row + b, p.column - b) + pixel(p.row + b, p.column + b);
            s.grey[static_cast<size_t>(r * kMatrixStride + col)] = static_cast<uint8_t>(total / 9);
        }
    }

    // Levels of the symbol's two colours along its timing patterns.
    int symbolSum = 0, symbolCount = 0, groundSum = 0, groundCount = 0;
    // The right column's rows and the top row's columns, with even indices as symbol modules and
    // odd ones as background. The shared corner module is counted once in each loop.
    for (int r = 0; r < rows; ++r) {
        (r % 2 == 0 ? symbolSum : groundSum) += grey(r, columns - 1);
        ++(r % 2 == 0 ? symbolCount : groundCount);
    }
    for (int col = 0; col < columns; ++col) {
        (col % 2 == 0 ? symbolSum : groundSum) += grey(rows - 1, col);
        ++(col % 2 == 0 ? symbolCount : groundCount);
    }
    // Neither count can be zero, since both sizes are at least 8.
    const int symbolLevel = symbolSum / symbolCount;
    const int groundLevel = groundSum / groundCount;
    // Less than 10 levels between the two colours leaves nothing to classify against.
    if (std::abs(symbolLevel - groundLevel) < 10) return false;
    const bool symbolDarker = symbolLevel < groundLevel;
    const int threshold = (symbolLevel + groundLevel) / 2;
    // For example, symbol level 40 and background 200 give threshold 120 and contrast 40.
    const int contrast = std::abs(groundLevel - symbolLevel) / 4;

    uint8_t* matrix = d.symbol.matrix.data();
    int ones = 0;
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            const int g = grey(r, col);
            uint8_t value;
            if (r == 0 || col == 0 || r == rows - 1 || col == columns - 1) {
                value = symbolDarker ? g <= threshold : g > threshold;
            } else {
                // Blur pulls a module toward its neighbours: the cut follows them.
                const int n = (grey(r - 1, col) + grey(r + 1, col) + grey(r, col - 1) + grey(r, col + 1)) / 4;
                const int cut = (5 * threshold + 3 * n) / 8;
                if (symbolDarker) {
                    // A module more than `contrast` lighter than its neighbours is background even
                    // when it is below the cut.
                    value = g > n + contrast ? 0 : g <= cut;
                } else {
                    value = g < n - contrast ? 0 : g > cut;
                }
                ones += value;
            }
            matrix[r * kMatrixStride + col] = value;
        }
    }
    const int interior = (rows - 2) * (columns - 2);
    // The same plausibility rule as SampleModules: the symbol share of the interior must lie
    // strictly between 20 % and 80 %.
    return 5 * ones > interior && 5 * ones < 4 * interior;
}

}  // namespace symdec::dm
