/*
 * Builds the projective map that takes the unit square's corners (0,0), (1,0), (1,1) and (0,1) to
 * p0, p1, p2 and p3, solving the general case through the denominator terms g and h.
 */
#include "qr/perspective.h"

namespace symdec::qr {

Perspective Perspective::SquareToQuad(PointF p0, PointF p1, PointF p2, PointF p3) {
    Perspective t;
    const double sx = p0.x - p1.x + p2.x - p3.x;
    const double sy = p0.y - p1.y + p2.y - p3.y;
    // Both sums are zero exactly when the four points form a parallelogram; then g = h = 0, w is 1
    // everywhere and the map is affine.
    if (sx == 0.0 && sy == 0.0) {
        t = {p1.x - p0.x, p2.x - p1.x, p0.x, p1.y - p0.y, p2.y - p1.y, p0.y, 0.0, 0.0, false};
        return t;
    }
    const double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x;
    const double dy1 = p1.y - p2.y, dy2 = p3.y - p2.y;
    const double det = dx1 * dy2 - dx2 * dy1;
    // A zero determinant returns the default map, which is still degenerate.
    if (det == 0.0) return t;
    t.g = (sx * dy2 - dx2 * sy) / det;
    t.h = (dx1 * sy - sx * dy1) / det;
    t.a = p1.x - p0.x + t.g * p1.x;
    t.b = p3.x - p0.x + t.h * p3.x;
    t.c = p0.x;
    t.d = p1.y - p0.y + t.g * p1.y;
    t.e = p3.y - p0.y + t.h * p3.y;
    t.f = p0.y;
    t.degenerate = false;
    return t;
}

}  // namespace symdec::qr
