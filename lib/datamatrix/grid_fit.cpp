/*
 * Fits a module grid to the candidate's four fit corners. It nudges the corners outward along the
 * sides, rejects a quadrilateral already stored, builds the projective transform, and picks the
 * symbol size whose alternating lines best match the image. It then corrects the corners for print
 * growth and searches a small grid offset. Every score comes from TimingCost, which walks
 * fixed-point homogeneous coordinates through the transform along the top row, the right column
 * and, on large symbols, a middle row or column. Its result is the deviation from the expected
 * alternation as a percent of the largest possible deviation. FitGrid is the entry point; it
 * leaves that percent, or a status value, in the candidate's gridCost.
 */
#include "datamatrix/grid_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "datamatrix/decoder_context.h"
#include "datamatrix/image_access.h"
#include "datamatrix/result_writer.h"

namespace symdec::dm {
namespace {

// gridCost status values: 100 means no size fits (equal to the worst possible cost), 101 means the
// corners repeat a stored result, and 102 is set while the size search runs.
constexpr float kNoFit = 100.0f;
constexpr float kRepeatedFit = 101.0f;
constexpr float kSearchingSize = 102.0f;
// kEdgeTolerance is passed to SymbolColour for the corner adjustment. kMaximumFilter is the
// prefilter option value that lowers the concentrated-count limit in HalfSidePasses.
constexpr int kEdgeTolerance = 14;
constexpr int kMaximumFilter = 5;

// Module rows and columns. In kCandidateSizes, indices 0..5 are the upright rectangles, 6..29 the
// squares and 30..35 the transposed rectangles. SearchSizes skips the first group when the mirror
// option is 2 and the last group when it is 1.
struct Size {
    int rows;
    int columns;
};

// Upright rectangles, squares, then the transposed rectangles.
constexpr Size kCandidateSizes[36] = {
    {8, 18},   {8, 32},   {12, 26},  {12, 36},  {16, 36},  {16, 48},  {10, 10},  {12, 12},  {14, 14},
    {16, 16},  {18, 18},  {20, 20},  {22, 22},  {24, 24},  {26, 26},  {32, 32},  {36, 36},  {40, 40},
    {44, 44},  {48, 48},  {52, 52},  {64, 64},  {72, 72},  {80, 80},  {88, 88},  {96, 96},  {104, 104},
    {120, 120}, {132, 132}, {144, 144}, {18, 8},  {32, 8},   {26, 12},  {36, 12},  {36, 16},  {48, 16}};

// Homogeneous image coordinates in fixed point: one division per coordinate.
constexpr double kFixedScale = 1 << 20;

// The transform's row numerator, column numerator and denominator, scaled by 2^20 and rounded. The
// projective map is linear in these three values, so walking a line of modules is repeated
// addition of a step, and only Divide divides.
struct Homogeneous {
    int64_t x;  // row numerator
    int64_t y;  // column numerator
    int64_t z;  // denominator

    Homogeneous operator+(const Homogeneous& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Homogeneous operator-(const Homogeneous& o) const { return {x - o.x, y - o.y, z - o.z}; }
};

// Includes the translation terms h6, h7 and h8. ToFixedVector leaves them out, so its result can
// be added to a point as an offset.
Homogeneous ToFixed(const Transform& t, double u, double w) {
    return {RoundToInt64(kFixedScale * (t.h[0] * u + t.h[3] * w + t.h[6])),
            RoundToInt64(kFixedScale * (t.h[1] * u + t.h[4] * w + t.h[7])),
            RoundToInt64(kFixedScale * (t.h[2] * u + t.h[5] * w + t.h[8]))};
}

// The linear part only (a displacement in symbol coordinates).
Homogeneous ToFixedVector(const Transform& t, double du, double dw) {
    return {RoundToInt64(kFixedScale * (t.h[0] * du + t.h[3] * dw)), RoundToInt64(kFixedScale * (t.h[1] * du + t.h[4] * dw)),
            RoundToInt64(kFixedScale * (t.h[2] * du + t.h[5] * dw))};
}

struct PixelIndex {
    int row;
    int column;
};

PixelIndex Divide(const Homogeneous& p) {
    // A non-positive denominator gives -1, -1. Sample clamps that to pixel (0, 0), and
    // CentreUsable rejects it. The integer division truncates toward zero.
    if (p.z <= 0) return {-1, -1};
    return {static_cast<int>(p.x / p.z), static_cast<int>(p.y / p.z)};
}

int Sample(const WorkingImage& image, const Homogeneous& p) {
    const PixelIndex i = Divide(p);
    // Indices outside the image are clamped to the nearest edge pixel.
    return image.At(std::clamp(i.row, 0, image.height - 1), std::clamp(i.column, 0, image.width - 1));
}

// One line of modules to score; TimingCost expects module 0 at the dark level, then alternation.
struct TimingLine {
    bool isColumn;  // a column, bottom to top; else a row, left to right
    int index;      // module column (from the left) or row (from the top)
    int modules;
};

// Deviations of one module from its expected value e: the normal measure
// (centre, cross pair and, with `alongPair`, the along pair) and the second
// fit's tolerant one; and the most each can be.
int NormalDeviation(const WorkingImage& image, const Homogeneous& c, const Homogeneous& a, const Homogeneous& b,
                    bool alongPair, int e) {
    // The cross pair is summed before the absolute value, so a lighter and a darker sample can
    // cancel. Each term is at most 255, giving 510, or 765 with the along pair, as
    // MaximumDeviation returns.
    int value = std::abs(Sample(image, c) - e) + std::abs(Sample(image, c - a) + Sample(image, c + a) - 2 * e) / 2;
    if (alongPair) value += std::abs(Sample(image, c - b) + Sample(image, c + b) - 2 * e) / 2;
    return value;
}

int TolerantDeviation(const WorkingImage& image, const Homogeneous& c, const Homogeneous& a, const Homogeneous& b, int e) {
    // Judges three positions along the line: behind, centre and ahead. Ahead and behind take the
    // worst of three samples across the line. The centre takes the better of its own sample and
    // the worse of its cross pair. The module scores its best position, so a grid slipped along
    // the line by up to the along offset costs little, and the result never exceeds 255.
    auto dev = [&](const Homogeneous& p) { return std::abs(Sample(image, p) - e); };
    const Homogeneous ahead = c + b;
    const Homogeneous behind = c - b;
    const int groupAhead = std::max({dev(ahead), dev(ahead - a), dev(ahead + a)});
    const int groupCentre = std::min(dev(c), std::max(dev(c - a), dev(c + a)));
    const int groupBehind = std::max({dev(behind), dev(behind - a), dev(behind + a)});
    return std::min({groupAhead, groupCentre, groupBehind});
}

int MaximumDeviation(bool tolerant, bool alongPair) { return tolerant ? 255 : alongPair ? 765 : 510; }

bool CentreUsable(const WorkingImage& image, const Homogeneous& c, const Homogeneous& a, const Homogeneous& b,
                  int64_t zCorner) {
    // The denominator at the centre must stay within a factor of two of its value at corner 0. For
    // example, zCorner 2^20 admits z from 2^19 to 2^21.
    if (2 * c.z < zCorner || c.z > 2 * zCorner) return false;
    for (int sa = -1; sa <= 1; sa += 2) {
        for (int sb = -1; sb <= 1; sb += 2) {
            Homogeneous p = c;
            // 1.25 times both offsets.
            p.x += (sa * 5 * a.x + sb * 5 * b.x) / 4;
            p.y += (sa * 5 * a.y + sb * 5 * b.y) / 4;
            p.z += (sa * 5 * a.z + sb * 5 * b.z) / 4;
            // Each of the four diagonal points must land at least one pixel inside the image
            // border.
            const PixelIndex i = Divide(p);
            if (i.row < 1 || i.column < 1 || i.row > image.height - 2 || i.column > image.width - 2) return false;
        }
    }
    return true;
}

float Distance(Point a, Point b) { return Length(a - b); }

// Dark-colour count of a half side laid from `from` toward `to`.
LineCount CountHalfSide(const WorkingImage& image, Point from, Point to, int length, ColourRange colour) {
    // The divisor is floored at 0.001, so equal points give a zero direction instead of dividing
    // by zero.
    const Point direction = (to - from) * (1.0f / std::max(Distance(from, to), 1e-3f));
    return CountAlongLine(image, from, direction, length, colour);
}

bool HalfSidePasses(const DmDecoder& d, Point from, Point to, bool lSide, ColourRange colour) {
    // Only half of the side, starting at `from`, is counted.
    const int length = static_cast<int>(Distance(from, to) / 2);
    const LineCount line = CountHalfSide(d.image, from, to, length, colour);
    const float share = d.image.darkShare;
    // The count must reach the image's dark share of the half-side length, or twice that on an L
    // side. Length 20 with share 0.3 needs 6, or 12 on an L side.
    if (line.count < (lSide ? 2 : 1) * length * share) return false;
    // With a spread under 3, the count must also reach length / 8 after the maximum prefilter, and
    // otherwise 106 / 256 of the length (8.3 for length 20).
    if (line.spread < 3.0f) {
        const float concentrated = d.options.prefilter == kMaximumFilter ? length / 8.0f : 106.0f * length / 256.0f;
        if (line.count < concentrated) return false;
    }
    return true;
}

// Slides every corner up to 0.4 pixel outward along each side while the
// neighbouring side stays on the symbol's colour. False when a side or half
// side is too short to judge.
bool AdjustCorners(DmDecoder& d) {
    auto& corner = d.candidate.fit;
    const ColourRange colour = SymbolColour(d, kEdgeTolerance);
    auto isLSide = [](int side) { return side == 0 || side == 1; };
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        const int afterNext = (i + 2) % 4;
        const int previous = (i + 3) % 4;
        const Point side = corner[static_cast<size_t>(next)] - corner[static_cast<size_t>(i)];
        const float length = Length(side);
        // Sides under 13 pixels, or neighbouring sides under 14, end with false. Moves already
        // made stay, and later sides are measured between moved corners.
        if (length < 13.0f) return false;
        if (Distance(corner[static_cast<size_t>(next)], corner[static_cast<size_t>(afterNext)]) < 14.0f ||
            Distance(corner[static_cast<size_t>(i)], corner[static_cast<size_t>(previous)]) < 14.0f) {
            return false;
        }
        const Point unit = side * (1.0f / length);
        // Tries 0, 0.2 and 0.4 pixel in order and keeps the last position that passes. A failure
        // stops the walk, and a failure at 0 leaves the corner where it was.
        auto slide = [&](int moving, int toward, Point outward, bool lSide) {
            Point reached = corner[static_cast<size_t>(moving)];
            for (float s : {0.0f, 0.2f, 0.4f}) {
                const Point at = corner[static_cast<size_t>(moving)] + outward * s;
                if (!HalfSidePasses(d, at, corner[static_cast<size_t>(toward)], lSide, colour)) break;
                reached = at;
            }
            corner[static_cast<size_t>(moving)] = reached;
        };
        // Side k runs from corner k to corner k + 1, so the L sides 0 and 1 meet at corner 1. The
        // next corner moves past the side's end and is judged on side next; corner i moves back
        // past the start and is judged on side previous.
        slide(next, afterNext, unit, isLSide(next));
        slide(i, previous, unit * -1.0f, isLSide(previous));
    }
    return true;
}

// True when the fit corners lie on a symbol already stored in this decode.
bool RepeatsStoredResult(const DmDecoder& d) {
    const auto& corner = d.candidate.fit;
    // Side lengths are doubled at half resolution to match the caller coordinates that the corners
    // are compared in.
    const float scale = d.search.halfResolution ? 2.0f : 1.0f;
    float sides = 0.0f;
    for (int i = 0; i < 4; ++i) sides += SquaredLength((corner[static_cast<size_t>((i + 1) % 4)] - corner[static_cast<size_t>(i)]) * scale);
    for (int k = 0; k < d.recordCount; ++k) {
        const DmResult& stored = d.current->results[static_cast<size_t>(k)];
        // Record 0 is skipped when its decode status is negative.
        if (k == 0 && stored.decodeStatus < 0) continue;
        float difference = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float row = CallerCoordinate(d, corner[static_cast<size_t>(i)].row, d.search.halfResolution);
            const float column = CallerCoordinate(d, corner[static_cast<size_t>(i)].column, d.search.halfResolution);
            difference += (row - stored.corners[2 * i]) * (row - stored.corners[2 * i]) +
                          (column - stored.corners[2 * i + 1]) * (column - stored.corners[2 * i + 1]);
        }
        // Counts as a repeat when the summed squared corner offsets fall under 1/64 of the summed
        // squared sides. For a 100-pixel square, 40000 / 64 = 625, so four equal offsets must each
        // stay under 12.5 pixels.
        if (difference < sides / 64.0f) return true;
    }
    return false;
}

// Half the sum of the parallelogram areas at corners 1 and 3, which is the area of a convex
// quadrilateral. A 100 x 100 square gives (10000 + 10000) / 2 = 10000. The result is truncated to
// int.
int Area(const std::array<Point, 4>& c) {
    const float atCorner1 = std::fabs(Cross(c[0] - c[1], c[2] - c[1]));
    const float atCorner3 = std::fabs(Cross(c[2] - c[3], c[0] - c[3]));
    return static_cast<int>((atCorner1 + atCorner3) / 2);
}

struct Pitches {
    float rows;
    float columns;
};

// The row pitch comes from side 3-2 (the right side, along w) and the column pitch from side 0-3
// (the top, along u).
Pitches PitchesFor(const std::array<Point, 4>& c, int rows, int columns) {
    return {Distance(c[2], c[3]) / rows, Distance(c[3], c[0]) / columns};
}

// True when neither pitch reaches factor times the other: at 1.2, pitches 10 and 11.5 agree, while
// 10 and 12 do not.
bool Agree(const Pitches& p, float factor) { return p.rows < factor * p.columns && p.columns < factor * p.rows; }

struct SizeChoice {
    float best = kNoFit;
    float second = kNoFit;
    int bestIndex = -1;
    int secondIndex = -1;
};

SizeChoice SearchSizes(const DmDecoder& d) {
    const auto& corner = d.candidate.fit;
    const int area = Area(corner);
    const int first = d.options.mirror == 2 ? 6 : 0;
    const int last = d.options.mirror == 1 ? 30 : 36;
    SizeChoice choice;
    // The second fit scores with the tolerant measure. TimingCost stops at the current second-best
    // cost and returns it, so a size that can become neither best nor second changes nothing.
    for (int k = first; k < last; ++k) {
        const Size& size = kCandidateSizes[k];
        // A size is skipped unless the area exceeds two pixels per module and its pitches agree
        // within 2.6.
        if (area <= 2 * size.rows * size.columns || !Agree(PitchesFor(corner, size.rows, size.columns), 2.6f)) continue;
        // Only costs below the second best change the choice.
        const float cost = TimingCost(d, size.rows, size.columns, 0.0f, 0.0f, d.search.secondFit == 1, choice.second);
        if (cost < choice.best) {
            choice.second = choice.best;
            choice.secondIndex = choice.bestIndex;
            choice.best = cost;
            choice.bestIndex = k;
            // A cost under 4 is taken at once, without trying later sizes.
            if (cost < 4.0f) break;
        } else if (cost < choice.second) {
            choice.second = cost;
            choice.secondIndex = k;
        }
    }
    return choice;
}

// A size not plainly right: at search levels 5 and 6 a plausible
// alternative (the best size, a square of the larger count, the second best
// or its square) is taken when its pitches agree.
bool ChooseAlternative(const DmDecoder& d, const SizeChoice& choice, Size& size) {
    // Runs only at search level 5 and above.
    if (d.options.searchLevel < 5) return false;
    // The second-best cost must lie under the larger of best + 7 and 34 (second fit) or 46. Best
    // 40 with second 45 passes (limit 47); a second still at 100 fails at these numbers.
    const float limit = std::max(choice.best + 7.0f, d.search.secondFit == 1 ? 34.0f : 46.0f);
    if (!(limit > choice.second)) return false;
    const auto& corner = d.candidate.fit;
    const Size best = kCandidateSizes[choice.bestIndex];
    // The best size needs pitches within 1.2; the other choices need 1.3.
    if (Agree(PitchesFor(corner, best.rows, best.columns), 1.2f)) {
        size = best;
        return true;
    }
    auto squareOf = [&](const Size& s, Size& square) {
        const int n = std::max(s.rows, s.columns);
        square = {n, n};
        // Only a rectangle yields a square, for example 12 x 26 becomes 26 x 26, and only when
        // IsEcc200Size accepts it.
        return s.rows != s.columns && IsEcc200Size(n, n) && Agree(PitchesFor(corner, n, n), 1.3f);
    };
    Size square{};
    if (squareOf(best, square)) {
        size = square;
        return true;
    }
    if (choice.secondIndex < 0) return false;
    const Size second = kCandidateSizes[choice.secondIndex];
    if (Agree(PitchesFor(corner, second.rows, second.columns), 1.3f)) {
        size = second;
        return true;
    }
    if (squareOf(second, square)) {
        size = square;
        return true;
    }
    return false;
}

// Tenths of the line's pixels at or below 31 and at or above 224.
void CountShares(const WorkingImage& image, Point from, Point to, int& dark, int& light) {
    // Takes about one sample per pixel, from `from` inclusive to `to` exclusive. Each share is
    // added in whole tenths: 37 dark of 100 pixels adds 3. Negative pixel values count as neither
    // dark nor light.
    const int length = std::max(1, static_cast<int>(Distance(from, to)));
    const Point step = (to - from) * (1.0f / static_cast<float>(length));
    int darkCount = 0;
    int lightCount = 0;
    Point p = from;
    for (int i = 0; i < length; ++i, p = p + step) {
        const int v = PixelAt(image, p);
        darkCount += v >= 0 && v <= 31;
        lightCount += v >= 224;
    }
    dark += darkCount * 10 / length;
    light += lightCount * 10 / length;
}

void MeasureShares(DmDecoder& d) {
    const Candidate& c = d.candidate;
    // hu and hw are half a module, so both lines pass through module centres: first the right
    // column from bottom to top, then the top row from right to left. Each share totals 0..20, and
    // the transform and module counts must already be set.
    const float hu = 0.5f / static_cast<float>(c.moduleColumns);
    const float hw = 0.5f / static_cast<float>(c.moduleRows);
    const Transform& t = c.transform;
    d.search.shareDark = 0;
    d.search.shareLight = 0;
    CountShares(d.image, t.Map(1 - hu, 1 - hw), t.Map(1 - hu, hw), d.search.shareDark, d.search.shareLight);
    CountShares(d.image, t.Map(1 - hu, hw), t.Map(hu, hw), d.search.shareDark, d.search.shareLight);
}

// Lengthens (or shortens) the sides by the print growth the shares show.
void CorrectPrintGrowth(DmDecoder& d) {
    Candidate& c = d.candidate;
    auto& p = c.fit;
    // The light-minus-dark difference, negated for light-on-dark, sets the fraction added to each
    // side at both ends. Light 6 and dark 4 on 20 rows give 2 / 800 = 0.0025, so a 200-pixel side
    // grows 0.5 pixel at each end. A negative difference shortens the sides.
    int difference = d.search.shareLight - d.search.shareDark;
    if (c.polarity == kLightOnDark) difference = -difference;
    const float fRows = static_cast<float>(difference) / (40.0f * c.moduleRows);
    const float fColumns = static_cast<float>(difference) / (40.0f * c.moduleColumns);
    auto lengthen = [](Point& a, Point& b, float f) {
        const Point along = b - a;
        a = a - along * f;
        b = b + along * f;
    };
    // Each call moves both of its corners, and the column pairs then start from the corners the
    // row pairs already moved.
    lengthen(p[0], p[1], fRows);
    lengthen(p[3], p[2], fRows);
    lengthen(p[1], p[2], fColumns);
    lengthen(p[0], p[3], fColumns);
}

// Coordinate descent on the grid offset (du, dw) with the normal timing cost, starting from the
// current gridCost.
void DescendGridOffset(DmDecoder& d) {
    Candidate& c = d.candidate;
    // Both the step and the limit scale u by moduleRows and w by moduleColumns. With 20 rows, the
    // u step is 0.3 / 84, about 0.0036, and the limit is 0.015, roughly four full steps.
    const float stepU = 0.3f / (4.2f * c.moduleRows);
    const float stepW = 0.3f / (4.2f * c.moduleColumns);
    const float limitU = 0.3f / c.moduleRows;
    const float limitW = 0.3f / c.moduleColumns;
    static constexpr int kDirections[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    const float initial = c.gridCost;
    float cost = initial;
    float g = 1.0f;
    int last = -1;  // direction of the last accepted move
    while (true) {
        bool moved = false;
        float trialCost = cost;
        for (int k = 0; k < 4; ++k) {
            // The reverse of the last accepted move is not tried.
            if (last >= 0 && k == (last + 2) % 4) continue;
            const float du = c.du + kDirections[k][0] * g * stepU;
            const float dw = c.dw + kDirections[k][1] * g * stepW;
            trialCost = TimingCost(d, c.moduleRows, c.moduleColumns, du, dw, false);
            // The first direction that lowers the cost by more than 0.21 is taken, and the rest of
            // that round is skipped.
            if (trialCost < cost - 0.21f) {
                c.du = du;
                c.dw = dw;
                cost = trialCost;
                last = k;
                moved = true;
                break;
            }
        }
        if (moved) {
            // Stops once the cost is below 8 or below a quarter of the starting cost.
            if (cost < 8.0f || cost < initial / 4) break;
        } else {
            // With no move, trialCost is the cost of the last direction tried. The descent ends
            // when that cost is far above the current one or the scale is already below 0.25.
            // Otherwise the scale shrinks and all directions reopen, so the scales tried are 1,
            // 0.67, 0.45, 0.30 and 0.20.
            if (trialCost > cost + 4 * g + 1.5f || g < 0.25f) break;
            g *= 0.67f;
            last = -1;
        }
        // Ends once either offset reaches its limit; the move that reached it is kept.
        if (std::fabs(c.du) >= limitU || std::fabs(c.dw) >= limitW) break;
    }
    c.gridCost = cost;
}

}  // namespace

// Rejects a quadrilateral whose sides at corner 2 span a parallelogram under 100 square pixels.
bool BuildTransform(const std::array<Point, 4>& c, Transform& t) {
    if (std::fabs(Cross(c[1] - c[2], c[3] - c[2])) < 100.0f) return false;
    // Unit square (u, w) -> quadrilateral with p0 = c0 (0,0), p1 = c3 (1,0),
    // p2 = c2 (1,1), p3 = c1 (0,1); x the column, y the row.
    const double x0 = c[0].column, y0 = c[0].row;
    const double x1 = c[3].column, y1 = c[3].row;
    const double x2 = c[2].column, y2 = c[2].row;
    const double x3 = c[1].column, y3 = c[1].row;
    // sx and sy vanish for a parallelogram, leaving the affine case g = h = 0. Otherwise g and h
    // solve for the perspective terms, and a singular system fails.
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    double g = 0.0, h = 0.0;
    if (std::fabs(sx) > 1e-9 || std::fabs(sy) > 1e-9) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double denominator = dx1 * dy2 - dx2 * dy1;
        if (std::fabs(denominator) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / denominator;
        h = (dx1 * sy - sx * dy1) / denominator;
    }
    // Check: u = 1, w = 0 gives row (y1 - y0 + g y1 + y0) / (g + 1) = y1, which is corner 3.
    // Likewise w = 1 gives corner 1 and u = w = 0 gives corner 0. t is written only on success.
    t.h = {y1 - y0 + g * y1, x1 - x0 + g * x1, g, y3 - y0 + h * y3, x3 - x0 + h * x3, h, y0, x0, 1.0};
    return true;
}

// Scores rows x columns with offset (du, dw) as 100 x summed deviations / their largest possible
// sum, which is 0 for a perfect match. Once the running cost reaches stopAt, it returns stopAt.
float TimingCost(const DmDecoder& d, int rows, int columns, float du, float dw, bool tolerant, float stopAt) {
    const Transform& t = d.candidate.transform;
    const WorkingImage& image = d.image;
    const int dark = DarkValue(d.candidate);
    TimingLine lines[4];
    int count = 0;
    // Scores a column left of the middle when columns >= 32, the middle row when rows >= 32, and
    // always the rightmost column and the top row.
    if (columns >= 32) lines[count++] = {true, columns / 2 - 1, rows};
    if (rows >= 32) lines[count++] = {false, rows / 2, columns};
    lines[count++] = {true, columns - 1, rows};
    lines[count++] = {false, 0, columns};

    // Every line's samples and usability first: the most the deviations can
    // add up to is then known while they are summed.
    struct LineSamples {
        Homogeneous start;  // module 0
        Homogeneous step;   // to the next module
        Homogeneous a;      // the cross sample offset
        Homogeneous b;      // the along sample offset
        bool alongPair;
    };
    LineSamples samples[4];
    // The denominator at corner 0, the reference that CentreUsable uses.
    const int64_t zCorner = ToFixed(t, 0.0, 0.0).z;
    int64_t maxima = 0;
    for (int l = 0; l < count; ++l) {
        const TimingLine& line = lines[l];
        const int n = line.modules;
        // Start (module 0), step along the line, cross and along sample offsets.
        double u0, w0, stepU, stepW, crossU, crossW, alongU, alongW;
        if (line.isColumn) {
            // A column starts at the bottom module's centre and steps up one module at a time. The
            // cross offset is a quarter module sideways, and the along offset is 0.31 module.
            u0 = (line.index + 0.5) / columns + du;
            w0 = 1.0 - 0.5 / rows + dw;
            stepU = 0.0;
            stepW = -1.0 / rows;
            crossU = 0.25 / columns;
            crossW = 0.0;
            alongU = 0.0;
            alongW = 0.31 / rows;
        } else {
            u0 = 0.5 / columns + du;
            w0 = (line.index + 0.5) / rows + dw;
            stepU = 1.0 / columns;
            stepW = 0.0;
            crossU = 0.0;
            crossW = 0.25 / rows;
            alongU = 0.31 / columns;
            alongW = 0.0;
        }
        LineSamples& s = samples[l];
        s.start = ToFixed(t, u0, w0);
        s.step = ToFixedVector(t, stepU, stepW);
        s.a = ToFixedVector(t, crossU, crossW);
        s.b = ToFixedVector(t, alongU, alongW);
        Homogeneous end = s.start;
        // The end is reached by the same additions as the sampling walk, so its rounding matches
        // the last centre sampled.
        for (int k = 1; k < n; ++k) end = end + s.step;
        // If either end of any line is unusable, the size gets kNoFit.
        if (!CentreUsable(image, s.start, s.a, s.b, zCorner) || !CentreUsable(image, end, s.a, s.b, zCorner)) return kNoFit;

        // The along pair is used when it spans at least a pixel.
        const Point p0 = t.Map(u0, w0);
        const Point p1 = t.Map(u0 + stepU * n, w0 + stepW * n);
        const int spanRow = static_cast<int>(0.31f * std::fabs(p1.row - p0.row));
        const int spanColumn = static_cast<int>(0.31f * std::fabs(p1.column - p0.column));
        // p1 lies n modules on, so the test is whether 0.31 of a module spans about a pixel.
        // Twenty modules over 100 pixels give 31 squared = 961 >= 400, so the pair is used; over
        // 50 pixels, 225 < 400, so it is not.
        s.alongPair = spanRow * spanRow + spanColumn * spanColumn >= n * n;
        maxima += static_cast<int64_t>(n) * MaximumDeviation(tolerant, s.alongPair);
    }
    if (maxima == 0) return kNoFit;

    // Example: two 20-module lines without along pairs give maxima 40 x 510 = 20400, and
    // deviations of 2040 give cost 10.
    auto cost = [maxima](int64_t deviations) { return 100.0 * static_cast<double>(deviations) / static_cast<double>(maxima); };
    int64_t deviations = 0;
    for (int l = 0; l < count; ++l) {
        const LineSamples& s = samples[l];
        Homogeneous centre = s.start;
        for (int k = 0; k < lines[l].modules; ++k, centre = centre + s.step) {
            // Even modules expect the DarkValue level, and odd ones expect 255 minus it.
            const int expected = k % 2 == 0 ? dark : 255 - dark;
            deviations += tolerant ? TolerantDeviation(image, centre, s.a, s.b, expected)
                                   : NormalDeviation(image, centre, s.a, s.b, s.alongPair, expected);
            // Deviations only add up: the rounded cost reaches stopAt too.
            if (cost(deviations) >= stopAt) return stopAt;
        }
    }
    return static_cast<float>(cost(deviations));
}

void FitGrid(DmDecoder& d) {
    Candidate& c = d.candidate;
    // Each corner's two sides must span at least 90 square pixels; otherwise nothing changes,
    // gridCost included.
    for (int i = 0; i < 4; ++i) {
        const Point at = c.fit[static_cast<size_t>(i)];
        const Point next = c.fit[static_cast<size_t>((i + 1) % 4)] - at;
        const Point previous = c.fit[static_cast<size_t>((i + 3) % 4)] - at;
        if (std::fabs(Cross(next, previous)) < 90.0f) return;
    }
    if (!AdjustCorners(d)) return;
    // A repeat sets 101 and returns before any transform is built.
    if (RepeatsStoredResult(d)) {
        c.gridCost = kRepeatedFit;
        return;
    }
    if (!BuildTransform(c.fit, c.transform)) return;

    c.gridCost = kSearchingSize;
    const SizeChoice choice = SearchSizes(d);
    if (choice.bestIndex < 0) {
        c.gridCost = kNoFit;
        return;
    }
    Size size = kCandidateSizes[choice.bestIndex];
    // The best size and cost are stored before the acceptance test, so a rejected fit keeps them.
    c.gridCost = choice.best;
    c.moduleRows = size.rows;
    c.moduleColumns = size.columns;
    const int modules = size.rows * size.columns;
    // The accepted cost grows with the module count: 16 x 16 allows 36, 20 x 20 allows 39 and 32 x
    // 32 allows 43, each 9 less on a second fit.
    const float acceptable = (modules >= 1024 ? 4.0f : 0.0f) + (modules >= 313 ? 3.0f : 0.0f) +
                             (d.search.secondFit == 1 ? 27.0f : 36.0f);
    // The pitches must also agree within a factor of 2. If either test fails and no alternative is
    // found, the fit ends with the best size's cost.
    if (!(choice.best <= acceptable && Agree(PitchesFor(c.fit, size.rows, size.columns), 2.0f + 1e-6f)) &&
        !ChooseAlternative(d, choice, size)) {
        return;
    }
    c.moduleRows = size.rows;
    c.moduleColumns = size.columns;
    const Pitches pitches = PitchesFor(c.fit, size.rows, size.columns);
    c.pitchRows = pitches.rows;
    c.pitchColumns = pitches.columns;
    // Rescored with the normal measure and no early stop, because the search may have scored
    // tolerantly or stopped early, or an alternative size may have replaced the best.
    if (d.options.searchLevel >= 5 || d.search.secondFit == 1) {
        c.gridCost = TimingCost(d, size.rows, size.columns, 0.0f, 0.0f, false);
    }

    c.du = 0.0f;
    c.dw = 0.0f;
    // Shares are measured through the first transform. The growth correction then moves the fit
    // corners, and the transform is rebuilt from them.
    MeasureShares(d);
    CorrectPrintGrowth(d);
    const bool rebuilt = BuildTransform(c.fit, c.transform);
    // When the offset search is skipped, gridCost stays as computed before the growth correction.
    if (d.options.searchLevel != 1 && c.gridCost >= 4.0f && rebuilt) {
        c.gridCost = TimingCost(d, size.rows, size.columns, 0.0f, 0.0f, false);
        DescendGridOffset(d);
    }
}

}  // namespace symdec::dm
