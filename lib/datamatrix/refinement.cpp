#include "datamatrix/refinement.h"

#include <algorithm>
#include <cmath>

#include "datamatrix/decoder_context.h"
#include "datamatrix/image_access.h"

namespace symdec::dm {
namespace {

constexpr int kMaximumFilter = 5;
constexpr int kEdgeTolerance = 14;
constexpr int kLTolerance = 18;
constexpr int kOpenSide = 100;  // score of a side that cannot be judged
constexpr int kSolidBelow = 48;

size_t At(int i) { return static_cast<size_t>((i % 4 + 4) % 4); }

Point Unit(Point v) {
    const float length = Length(v);
    return length > 0 ? v * (1.0f / length) : Point{0, 0};
}

Point ClampToImage(const WorkingImage& image, Point p) {
    return {std::clamp(p.row, 1.0f, static_cast<float>(image.height - 2)),
            std::clamp(p.column, 1.0f, static_cast<float>(image.width - 2))};
}

struct HalfSearch {
    const DmDecoder& d;
    Point along;  // one pixel along the half
    int length;
    Point step;   // one search step
    ColourRange colour;

    LineCount At(Point start, int k, int enough) const {
        return CountAlongLine(d.image, start + step * static_cast<float>(k), along, length, colour, enough);
    }
};

// Search positions k = 1, 2, ..., 8, 10, 12, ...: the last one tried when
// `stops` never holds.
template <class Stops>
int SearchPositions(int steps, Stops stops) {
    int last = 0;
    for (int k = 1; k <= steps; k = k + 1 + k / 8) {
        last = k;
        if (stops(k)) break;
    }
    return last;
}

bool CornerSound(const std::array<Point, 4>& corner, int i) {
    const Point toNext = corner[At(i + 1)] - corner[At(i)];
    const Point toPrevious = corner[At(i - 1)] - corner[At(i)];
    const float a = std::floor(SquaredLength(toNext));
    const float b = std::floor(SquaredLength(toPrevious));
    if (a < 180.0f || b < 180.0f || a > 64.0f * b || b > 64.0f * a) return false;
    const float turn = CornerTurn(corner, i);
    return turn >= 180.0f && std::fabs(Dot(toNext, toPrevious)) < turn;
}

// Refits side i; false when its start corner fails the shape test.
bool RefineSide(DmDecoder& d, int i, float increment, float distance, float contrastFactor) {
    auto& corner = d.candidate.located;
    const Point a = corner[At(i)];
    const Point b = corner[At(i + 1)];
    const Point side = b - a;
    const Point middle = Midpoint(a, b);
    const Point outward = middle - Midpoint(corner[At(i + 2)], corner[At(i + 3)]);
    const int length = static_cast<int>(Length(side) / 2);
    if (length < 5 || (MaxExtent(side) < 10 && MaxExtent(outward) < 10) || L1Length(outward) == 0.0f) {
        return CornerSound(corner, i);
    }
    const bool maximumFilter = d.options.prefilter == kMaximumFilter;
    const ColourRange colour = SymbolColour(d, kEdgeTolerance);
    const Point step = outward * (increment / L1Length(outward));
    HalfSearch first{d, Unit(middle - a), length, step, colour};
    HalfSearch second{d, Unit(middle - b), length, step, colour};

    // Outward while the half stays on the symbol.
    const float contrast = 0.95f * contrastFactor;
    const int onSymbol = std::max(static_cast<int>(contrast * length), 3);
    const int concentrated = maximumFilter ? length / 8 : 106 * length / 256;
    auto leftSymbol = [&](const HalfSearch& half, Point start) {
        return [&, start](int k) {
            const LineCount c = half.At(start, k, std::max(onSymbol, concentrated));
            return c.count < onSymbol || (c.spread < 3.0f && c.count < concentrated);
        };
    };
    const int steps = static_cast<int>(distance / std::fabs(increment));
    const int k1 = SearchPositions(steps, leftSymbol(first, a));
    const int k2 = SearchPositions(steps, leftSymbol(second, b));
    Point newA = a + step * static_cast<float>(k1);
    Point newB = b + step * static_cast<float>(k2);
    const float result = static_cast<float>(std::max(k1, k2)) * increment;

    // Back inward onto the symbol's edge.
    if (!(result >= static_cast<float>(steps) * increment && distance > 50.0f)) {
        const Point inwardStep = step * -0.67f;
        first.step = second.step = inwardStep;
        const float inwardDistance = distance / 2 + result / 0.67f;
        const int inwardSteps = static_cast<int>(inwardDistance / std::fabs(0.67f * increment));
        const int strong = static_cast<int>(contrastFactor * length);
        const int solid = maximumFilter ? 4 * length / 7 : length / 2;
        auto reachedSymbol = [&](const HalfSearch& half, Point start) {
            return [&, start](int k) {
                const LineCount c = half.At(start, k, std::max(strong, solid) + 1);
                return c.count > strong && (c.spread >= 4.0f || c.count > solid);
            };
        };
        const int j1 = SearchPositions(inwardSteps, reachedSymbol(first, newA));
        const int j2 = SearchPositions(inwardSteps, reachedSymbol(second, newB));
        newA = newA + inwardStep * static_cast<float>(j1);
        newB = newB + inwardStep * static_cast<float>(j2);
    }

    Point at;
    if (IntersectLines(newA, newB, corner[At(i - 1)], a, at)) corner[At(i)] = ClampToImage(d.image, at);
    if (IntersectLines(newA, newB, b, corner[At(i + 2)], at)) corner[At(i + 1)] = ClampToImage(d.image, at);
    return CornerSound(corner, i);
}

// Scores one side: the index of the first parallel line (moving inward) that
// is solid, else 72 - 64 x the best coverage; kOpenSide when it cannot be judged.
int SideScore(const DmDecoder& d, const std::array<Point, 4>& corner, int i, ColourRange colour) {
    const Point a = corner[At(i)];
    const Point side = corner[At(i + 1)] - a;
    const int length = static_cast<int>(Length(side));
    const Point inward = (corner[At(i - 1)] - a) + (corner[At(i + 2)] - corner[At(i + 1)]);
    if (length < 12 || Length(inward) < 12.0f) return kOpenSide;
    const Point across = Unit(inward);
    const Point along = Unit(side);
    int best = 0;
    for (int k = 0; k < 5; ++k) {
        const float shift = static_cast<float>(k) * std::pow(1.2f, static_cast<float>(k)) * 0.8f;
        const int count = CountAlongLine(d.image, a + across * shift, along, length, colour).count;
        if (count >= static_cast<int>(0.8f * length)) return k;
        if (k > 0 && count < best - (length / 16 + 1)) break;
        best = std::max(best, count);
    }
    return 72 - 64 * best / length;
}

void Renumber(Candidate& c, int firstLSide) {
    std::array<Point, 4> located;
    std::array<Point, 4> fit;
    for (int k = 0; k < 4; ++k) {
        located[static_cast<size_t>(k)] = c.located[At(k + firstLSide)];
        fit[static_cast<size_t>(k)] = c.fit[At(k + firstLSide)];
    }
    c.located = located;
    c.fit = fit;
}

// The two adjacent sides with the lowest scores below kSolidBelow; -1 when
// there are fewer, they are opposite, or all four are solid.
int ChooseL(const int score[4]) {
    // A filled square is solid right at all four sides. (The deeper lines lie
    // a few pixels in, beyond the first module row of small modules, where
    // data modules may well cover a line.)
    if (score[0] <= 1 && score[1] <= 1 && score[2] <= 1 && score[3] <= 1) return -1;
    int first = -1;
    int second = -1;
    for (int i = 0; i < 4; ++i) {
        if (score[i] >= kSolidBelow) continue;
        if (first < 0 || score[i] < score[first]) {
            second = first;
            first = i;
        } else if (second < 0 || score[i] < score[second]) {
            second = i;
        }
    }
    if (second < 0 || (first + 2) % 4 == second) return -1;
    // Sides k and k + 1 form the L.
    return (first + 1) % 4 == second ? first : second;
}

struct Run {
    float fraction;  // of the side's length
    float start;     // pixels from the side's start corner
    float end;
};

// The longest run of the symbol's colour (gaps of up to two pixels bridged)
// on lines parallel to side i, up to six pixels inside it.
Run LongestRun(const DmDecoder& d, const std::array<Point, 4>& corner, int i, ColourRange colour) {
    const Point a = corner[At(i)];
    const Point side = corner[At(i + 1)] - a;
    const int length = static_cast<int>(Length(side));
    const Point inward = (corner[At(i - 1)] - a) + (corner[At(i + 2)] - corner[At(i + 1)]);
    Run best{0.0f, 0.0f, 0.0f};
    if (length < 12 || Length(inward) < 12.0f) return best;
    const Point across = Unit(inward);
    const Point along = Unit(side);
    for (int shift = 0; shift <= 6; ++shift) {
        int runStart = -1;
        int lastDark = -10;
        for (int t = 0; t <= length; ++t) {
            const bool dark = t < length && colour.Contains(PixelAt(d.image, a + across * static_cast<float>(shift) + along * static_cast<float>(t)));
            if (dark) {
                if (runStart < 0 || t - lastDark > 3) runStart = t;
                lastDark = t;
            }
            if (runStart >= 0 && (t == length || t - lastDark > 3)) {
                const float fraction = static_cast<float>(lastDark - runStart + 1) / static_cast<float>(length);
                if (fraction > best.fraction) best = {fraction, static_cast<float>(runStart), static_cast<float>(lastDark + 1)};
                if (t - lastDark > 3) runStart = -1;
            }
        }
    }
    return best;
}

// Second identification: two adjacent sides each covered by one long dark
// run form the L; the free ends are moved to the runs' far ends and corner 3
// completes the parallelogram.
bool IdentifyLFromRuns(DmDecoder& d) {
    Candidate& c = d.candidate;
    const ColourRange colour = SymbolColour(d, kLTolerance);
    Run runs[4];
    for (int i = 0; i < 4; ++i) runs[i] = LongestRun(d, c.located, i, colour);
    int chosen = -1;
    float bestCover = 0.6f;
    for (int i = 0; i < 4; ++i) {
        const float cover = std::min(runs[i].fraction, runs[(i + 1) % 4].fraction);
        const bool filled = runs[(i + 2) % 4].fraction > 0.8f && runs[(i + 3) % 4].fraction > 0.8f;
        if (cover > bestCover && !filled) {
            bestCover = cover;
            chosen = i;
        }
    }
    if (chosen < 0) return false;
    // Side `chosen` runs toward the vertex, side chosen + 1 away from it.
    auto& p = c.located;
    const Point vertex = p[At(chosen + 1)];
    const Point first = Unit(p[At(chosen)] - vertex);
    const Point second = Unit(p[At(chosen + 2)] - vertex);
    const float firstLength = Length(p[At(chosen)] - vertex);
    p[At(chosen)] = vertex + first * (firstLength - runs[chosen].start);
    p[At(chosen + 2)] = vertex + second * runs[(chosen + 1) % 4].end;
    p[At(chosen + 3)] = p[At(chosen)] + p[At(chosen + 2)] - vertex;
    for (Point& q : p) q = ClampToImage(d.image, q);
    c.fit = c.located;
    Renumber(c, chosen);
    return true;
}

// Dark pixels on the line from `pivot` to `end`.
int DarkOnLine(const DmDecoder& d, Point pivot, Point end, ColourRange colour) {
    const int length = static_cast<int>(Length(end - pivot));
    if (length < 1) return 0;
    return CountAlongLine(d.image, pivot, (end - pivot) * (1.0f / static_cast<float>(length)), length, colour).count;
}

// Turns the line from corner `pivot` to corner 3 outward about the pivot to
// where it covers the most of the symbol's colour; corner 3 becomes its
// intersection with the line from corner `other` to corner 3.
void RefitCorner3(DmDecoder& d, int pivot, int other, ColourRange colour) {
    auto& p = d.candidate.located;
    // The opposite side joins the corners that are neither the pivot nor 3.
    const Point opposite = pivot == 0 ? Midpoint(p[1], p[2]) : Midpoint(p[0], p[1]);
    const Point outward = Midpoint(p[At(pivot)], p[3]) - opposite;
    if (L1Length(outward) == 0.0f) return;
    const Point step = outward * (1.0f / L1Length(outward));
    int best = -1;
    int bestK = 0;
    for (int k = 0; k <= 10; k += 2) {
        const int score = DarkOnLine(d, p[At(pivot)], p[3] + step * static_cast<float>(k), colour);
        if (score > best) {
            best = score;
            bestK = k;
        } else if (4 * score < 3 * best) {
            break;
        }
    }
    if (bestK == 10) return;  // still rising at the last position: keep the line
    Point at;
    if (IntersectLines(p[At(pivot)], p[3] + step * static_cast<float>(bestK), p[At(other)], p[3], at)) {
        p[3] = ClampToImage(d.image, at);
    }
}

// Steps a free end outward along its L side while the symbol's colour lies
// within five steps toward the inside.
void ExtendFreeEnd(DmDecoder& d, int end, int otherEnd, ColourRange colour) {
    auto& p = d.candidate.located;
    const Point side = p[At(end)] - p[1];
    const float extent = MaxExtent(side);
    const Point toInside = p[At(otherEnd)] - p[1];
    const float insideExtent = MaxExtent(toInside);
    if (extent < 1.0f || insideExtent < 5.0f) return;
    const Point step = side * (1.0f / extent);
    const Point inside = toInside * (1.0f / insideExtent);
    int counted = 0;
    for (int s = 1; s <= static_cast<int>(extent / 4); ++s) {
        const Point at = p[At(end)] + step * static_cast<float>(s);
        if (at.row < 1 || at.column < 1 || at.row > d.image.height - 2 || at.column > d.image.width - 2) break;
        bool found = false;
        for (int j = 0; j < 5 && !found; ++j) found = colour.Contains(PixelAt(d.image, at + inside * static_cast<float>(j)));
        if (!found) break;
        counted = s;
    }
    p[At(end)] = p[At(end)] + step * static_cast<float>(counted);
}

}  // namespace

float CornerTurn(const std::array<Point, 4>& corner, int i) {
    // Counter-clockwise on screen (rows down): the cross product of the
    // sides toward the next and the previous corner is negative.
    return -Cross(corner[At(i + 1)] - corner[At(i)], corner[At(i - 1)] - corner[At(i)]);
}

int RefineEdges(DmDecoder& d, float increment, float distance, float contrastFactor, int firstSide) {
    for (int i = firstSide; i < 4; ++i) {
        if (!RefineSide(d, i, increment, distance, contrastFactor)) return 0;
    }
    return 1;
}

bool IdentifyL(DmDecoder& d) {
    Candidate& c = d.candidate;
    const WorkingImage& image = d.image;
    for (const Point& p : c.located) {
        if (p.row < 4 || p.column < 4 || p.row > image.height - 4 || p.column > image.width - 4) {
            c.stage = kStageNone;
            return false;
        }
    }
    const ColourRange colour = SymbolColour(d, kLTolerance);
    int score[4];
    for (int i = 0; i < 4; ++i) score[i] = SideScore(d, c.located, i, colour);
    const int first = ChooseL(score);
    if (first >= 0) {
        c.fit = c.located;
        Renumber(c, first);
    } else if (d.options.refineTwice != 1 || !IdentifyLFromRuns(d)) {
        return false;
    }
    c.stage = kStageLocated;
    return true;
}

void ExtendL(DmDecoder& d) {
    const ColourRange colour = SymbolColour(d, kLTolerance);
    ExtendFreeEnd(d, 0, 2, colour);
    ExtendFreeEnd(d, 2, 0, colour);
    auto& p = d.candidate.located;
    p[3] = ClampToImage(d.image, p[0] + p[2] - p[1]);
    RefitCorner3(d, 0, 2, colour);
    RefitCorner3(d, 2, 0, colour);
}

}  // namespace symdec::dm
