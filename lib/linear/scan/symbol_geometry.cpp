/*
 * Tests segments and quadrilaterals by cross-product signs and records found symbols in a grid of
 * 4-by-4-pixel cells. markCoverage sets the cells inside a quad and widens a marked rectangle;
 * clearCoverage zeroes only that rectangle, then resets it to empty.
 */
#include "linear/scan/symbol_geometry.h"

#include <algorithm>
#include <cstring>

namespace symdec::linear {
namespace {

// Signed area term computed in long, so coordinate products cannot overflow int; its sign gives
// the side of line o-a that b lies on.
long cross(Point o, Point a, Point b) {
    return static_cast<long>(a.x - o.x) * (b.y - o.y) - static_cast<long>(a.y - o.y) * (b.x - o.x);
}

int sign(long v) { return (v > 0) - (v < 0); }

bool onSegment(Point a, Point b, Point p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

}  // namespace

bool segmentsIntersect(Point a, Point b, Point c, Point d) {
    const int d1 = sign(cross(c, d, a)), d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c)), d4 = sign(cross(a, b, d));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    // A zero orientation means collinear; such an end counts only when it lies in the other
    // segment's bounding box, which covers touching ends.
    return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
           (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

bool segmentCrossesQuad(Point a, Point b, const Quad& quad) {
    for (int k = 0; k < 4; ++k)
        if (segmentsIntersect(a, b, quad.corner[k], quad.corner[(k + 1) & 3])) return true;
    return false;
}

bool pointInQuad(Point p, const Quad& quad) {
    int positive = 0, negative = 0;
    for (int k = 0; k < 4; ++k) {
        const long c = cross(quad.corner[k], quad.corner[(k + 1) & 3], p);
        positive += c > 0;
        negative += c < 0;
    }
    // Inside or on a side when no side sees p on the opposite side from the others; this holds for
    // convex quads of either winding.
    return positive == 0 || negative == 0;
}

bool segmentTouchesQuad(Point a, Point b, const Quad& quad) {
    // A segment lying wholly inside crosses no side, hence the extra endpoint test.
    return segmentCrossesQuad(a, b, quad) || pointInQuad(a, quad);
}

bool quadsCross(const Quad& a, const Quad& b) {
    for (int k = 0; k < 4; ++k)
        if (segmentCrossesQuad(a.corner[k], a.corner[(k + 1) & 3], b)) return true;
    return false;
}

void markCoverage(LinearDecoderState& s, const Quad& quad) {
    int minX = quad.corner[0].x, maxX = minX, minY = quad.corner[0].y, maxY = minY;
    for (const Point& p : quad.corner) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int cellsX = s.width / 4 + 1, cellsY = s.height / 4 + 1;
    // Bounding box in cells plus two cells each side, clamped to the grid; x from 10 to 30 gives
    // cells 0..9 (10/4-2 = 0, 30/4+2 = 9).
    const int fromX = std::max(minX / 4 - 2, 0), toX = std::min(maxX / 4 + 2, cellsX - 1);
    const int fromY = std::max(minY / 4 - 2, 0), toY = std::min(maxY / 4 + 2, cellsY - 1);
    for (int cy = fromY; cy <= toY; ++cy)
        for (int cx = fromX; cx <= toX; ++cx)
            if (pointInQuad({cx * 4 + 2, cy * 4 + 2}, quad)) {
                s.coverage[cy * kCoverageStride + cx] = 1;
                s.anyCoverage = true;
            }
    // The marked rectangle grows by the whole searched box, so clearCoverage reaches every cell
    // set here.
    s.markedLeft = std::min(s.markedLeft, fromX);
    s.markedRight = std::max(s.markedRight, toX);
    s.markedTop = std::min(s.markedTop, fromY);
    s.markedBottom = std::max(s.markedBottom, toY);
}

void clearCoverage(LinearDecoderState& s) {
    for (int cy = s.markedTop; cy <= s.markedBottom; ++cy)
        std::memset(s.coverage + cy * kCoverageStride + s.markedLeft, 0, s.markedRight - s.markedLeft + 1);
    // Empty sentinel: the next clear loops over nothing, and the next min/max takes the new box.
    s.markedLeft = kCoverageStride;
    s.markedRight = -1;
    s.markedTop = kCoverageRows;
    s.markedBottom = -1;
    s.anyCoverage = false;
}

}  // namespace symdec::linear
