// The projective map of the unit square onto a symbol's outline.
#pragma once

#include "qr/geometry.h"

namespace symdec::qr {

// Maps (u, v) of the unit square to image coordinates:
// x = (a u + b v + c) / w, y = (d u + e v + f) / w, w = g u + h v + 1.
struct Perspective {
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0;
    bool degenerate = true;

    // (0, 0) -> topLeft, (1, 0) -> topRight, (1, 1) -> bottomRight,
    // (0, 1) -> bottomLeft. Degenerate when the denominator determinant is 0.
    static Perspective SquareToQuad(PointF topLeft, PointF topRight, PointF bottomRight, PointF bottomLeft);

    double Denominator(double u, double v) const { return g * u + h * v + 1.0; }
    PointF Map(double u, double v) const {
        const double w = Denominator(u, v);
        return {(a * u + b * v + c) / w, (d * u + e * v + f) / w};
    }
};

}  // namespace symdec::qr
