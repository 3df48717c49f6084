#include "aztec/symbol_frame.h"

#include <algorithm>
#include <cmath>

#include "aztec/mode_message.h"

namespace symdec::aztec {
namespace {

constexpr float kPi = 3.14159265f;

struct OrientationMark {
    int x, y;  // at mode-message ring radius 1, scaled by the radius below
    int dx, dy;  // offset along the ring from that corner
    int value;
};

// Three modules at each corner of the mode-message ring, clockwise from the
// top left, each corner as (corner, next module clockwise, next module
// counter-clockwise): top left all dark, top right the corner and the one
// below it, bottom right only the one above the corner, bottom left none.
constexpr OrientationMark kMarks[12] = {
    {-1, -1, 0, 0, 1}, {-1, -1, 1, 0, 1},  {-1, -1, 0, 1, 1},
    {1, -1, 0, 0, 1},  {1, -1, 0, 1, 1},   {1, -1, -1, 0, 0},
    {1, 1, 0, 0, 0},   {1, 1, -1, 0, 0},   {1, 1, 0, -1, 1},
    {-1, 1, 0, 0, 0},  {-1, 1, 0, -1, 0},  {-1, 1, 1, 0, 0},
};

float AngleAround(PointF p, PointF centre) { return std::atan2(p.y - centre.y, p.x - centre.x); }

float AngleBetween(float a, float b) {
    float d = std::fabs(a - b);
    return d > kPi ? 2 * kPi - d : d;
}

PointF Centroid(const std::array<PointF, 4>& q) {
    return {(q[0].x + q[1].x + q[2].x + q[3].x) / 4, (q[0].y + q[1].y + q[2].y + q[3].y) / 4};
}

// Midpoints of corresponding corners of the two rings (paired by direction
// from the centre), sorted clockwise.
bool RingMidpoints(const Ring& inner, const Ring& outer, std::array<PointF, 4>& midpoints) {
    const PointF centre = Centroid(inner.corners);
    std::array<bool, 4> used{};
    for (size_t i = 0; i < 4; ++i) {
        const float a = AngleAround(inner.corners[i], centre);
        size_t best = 0;
        float bestGap = 10;
        for (size_t j = 0; j < 4; ++j) {
            const float gap = AngleBetween(a, AngleAround(outer.corners[j], centre));
            if (gap < bestGap) {
                bestGap = gap;
                best = j;
            }
        }
        if (used[best] || bestGap > kPi / 4) return false;
        used[best] = true;
        midpoints[i] = Midpoint(inner.corners[i], outer.corners[best]);
    }
    const PointF mid = Centroid(midpoints);
    std::sort(midpoints.begin(), midpoints.end(),
              [&](PointF p, PointF q) { return AngleAround(p, mid) < AngleAround(q, mid); });
    return true;
}

// The orientation modules, read clockwise from the top-left corner, as the
// bits of an integer (first module in the highest bit).
unsigned ReadOrientation(const GreyImage& grey, const SymbolFrame& frame) {
    const int d = frame.compact ? kModeMessageRadiusCompact : kModeMessageRadiusFull;
    unsigned bits = 0;
    for (const OrientationMark& m : kMarks) {
        bits = bits << 1 | static_cast<unsigned>(ModuleAt(grey, frame, m.x * d + m.dx, m.y * d + m.dy));
    }
    return bits;
}

constexpr unsigned ExpectedOrientation() {
    unsigned bits = 0;
    for (const OrientationMark& m : kMarks) bits = bits << 1 | static_cast<unsigned>(m.value);
    return bits;
}

}  // namespace

bool LocateSymbolFrame(const GreyImage& grey, const Ring& inner, const Ring& outer, bool compact, bool lightOnDark,
                       SymbolFrame& frame) {
    std::array<PointF, 4> midpoints;
    if (!RingMidpoints(inner, outer, midpoints)) return false;
    const float r = compact ? 3.0f : 5.0f;
    const std::array<PointF, 4> square = {PointF{-r, -r}, PointF{r, -r}, PointF{r, r}, PointF{-r, r}};
    frame.compact = compact;
    frame.lightOnDark = lightOnDark;
    // The four turns see the same twelve modules, each turn starting the
    // clockwise reading three marks (one corner) further on.
    if (!frame.toImage.Build(square, midpoints)) return false;
    const unsigned read = ReadOrientation(grey, frame);
    for (size_t turn = 0; turn < 4; ++turn) {
        const unsigned shift = 3 * static_cast<unsigned>(turn);
        if ((((read << shift) | (read >> (12 - shift))) & 0xFFF) != ExpectedOrientation()) continue;
        std::array<PointF, 4> quad;
        for (size_t j = 0; j < 4; ++j) quad[j] = midpoints[(j + turn) % 4];
        return frame.toImage.Build(square, quad);
    }
    return false;
}

}  // namespace symdec::aztec
