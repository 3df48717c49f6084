#include "aztec/symbol_edges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace symdec::aztec {
namespace {

// Scan lines per side: one every half module of the largest compact symbol.
constexpr int kMaxHits = 2 * 27 + 2;
// How far the scan lines reach, in modules from the predicted outer edge.
constexpr float kReachInside = 2.0f, kReachOutside = 3.0f;
// Light beyond the edge for this many modules marks the quiet zone.
constexpr float kQuietModules = 1.5f;

// Where the scan line from `from` to `to` (kReachInside + kReachOutside
// modules long) leaves the symbol: the last change from the symbol's dark
// colour to light that the quiet zone follows. False when there is none.
bool QuietZoneStart(const GreyImage& grey, const SymbolFrame& frame, PointF from, PointF to, PointF& hit) {
    const float length = Length(to - from);
    if (!(length > 2) || length > 2000) return false;
    const int steps = static_cast<int>(length * 2);  // half-pixel steps
    const PointF step = (to - from) * (1.0f / static_cast<float>(steps));
    const int quietSteps = static_cast<int>(kQuietModules * 2 * length / (kReachInside + kReachOutside));
    int edge = -1, lightRun = 0;
    for (int s = 0; s <= steps; ++s) {
        if (DarkAt(grey, from + step * static_cast<float>(s)) != frame.lightOnDark) {
            lightRun = 0;
            continue;
        }
        if (lightRun++ == 0 && s > 0) edge = s;
        if (edge >= 0 && lightRun >= quietSteps) {
            hit = from + step * (static_cast<float>(edge) - 0.5f);
            return true;
        }
    }
    return false;
}

// One side of the symbol (0 top, 1 right, 2 bottom, 3 left in the frame).
// Scan lines cross it every half module. Where the outer module is dark
// they meet the symbol's outer edge; where it is light they meet an edge
// further in. So each refit keeps the outermost band, half a module deep,
// that holds at least an eighth of the hits (and no fewer than four): the
// line moves out onto the outer edge however few outer modules are dark,
// while the odd speck in the quiet zone stays out.
bool FindSide(const GreyImage& grey, const SymbolFrame& frame, int h, int side, Line& line) {
    static constexpr int kOutward[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const PointF out{static_cast<float>(kOutward[side][0]), static_cast<float>(kOutward[side][1])};
    const PointF along{-out.y, out.x};
    const float edge = static_cast<float>(h) + 0.5f;
    auto map = [&](PointF p) { return frame.toImage.Map(p.x, p.y); };
    std::array<PointF, kMaxHits> hits;
    int n = 0;
    for (float t = 0.5f - edge; t <= edge - 0.5f && n < kMaxHits; t += 0.5f) {
        const PointF from = map(out * (edge - kReachInside) + along * t);
        const PointF to = map(out * (edge + kReachOutside) + along * t);
        if (QuietZoneStart(grey, frame, from, to, hits[static_cast<size_t>(n)])) ++n;
    }
    const PointF outward = map(out * (edge + 1)) - map(out * edge);
    const float module = Length(outward);
    if (!FitLine(hits.data(), n, line)) return false;
    const int enough = std::max(4, n / 8);
    for (int pass = 0; pass < 3; ++pass) {
        if (line.normal.x * outward.x + line.normal.y * outward.y < 0) line.normal = line.normal * -1.0f;
        std::array<float, kMaxHits> distances{};
        for (int i = 0; i < n; ++i) distances[static_cast<size_t>(i)] = line.SignedDistance(hits[static_cast<size_t>(i)]);
        std::array<float, kMaxHits> sorted = distances;
        std::sort(sorted.begin(), sorted.begin() + n, std::greater<float>());
        // The outermost band holding `enough` hits: sorted[i] .. sorted[i + enough - 1].
        int top = 0;
        while (top + enough <= n && sorted[static_cast<size_t>(top)] - sorted[static_cast<size_t>(top + enough - 1)] > 0.5f * module) ++top;
        if (top + enough > n) return false;
        const float outerLevel = sorted[static_cast<size_t>(top)];
        std::array<PointF, kMaxHits> outer;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const float d = distances[static_cast<size_t>(i)];
            if (d <= outerLevel && d >= outerLevel - 0.5f * module) outer[static_cast<size_t>(m++)] = hits[static_cast<size_t>(i)];
        }
        if (!FitLine(outer.data(), m, line)) return false;
    }
    return true;
}

}  // namespace

bool MapFromOuterEdges(const GreyImage& grey, const SymbolFrame& frame, int h, PerspectiveTransform& mapping) {
    if (h > kMaxHits / 4) return false;
    std::array<Line, 4> sides;
    for (size_t side = 0; side < 4; ++side) {
        if (!FindSide(grey, frame, h, static_cast<int>(side), sides[side])) return false;
    }
    // Clockwise from the top left, each corner where its two sides cross.
    std::array<PointF, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        if (!Intersect(sides[(i + 3) % 4], sides[i], corners[i])) return false;
    }
    const float e = static_cast<float>(h) + 0.5f;
    return mapping.Build({PointF{-e, -e}, PointF{e, -e}, PointF{e, e}, PointF{-e, e}}, corners);
}

}  // namespace symdec::aztec
