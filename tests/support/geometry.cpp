/*
 * Builds and combines the row-major 3x3 projective maps used to place symbols. It offers a
 * closed-form map from a rectangle to any quadrilateral, an inverse by adjugate and determinant,
 * and composition by matrix product. Points are mapped by dividing through the third coordinate.
 */
#include "support/geometry.h"

namespace symtest {

Homography::Homography() : m_{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Homography Homography::Affine(double a, double b, double c, double d, double e, double f) {
    return Homography({a, b, c, d, e, f, 0, 0, 1});
}

Homography Homography::RectangleToQuad(double width, double height, const std::array<Point, 4>& to) {
    // Unit square to quadrilateral in closed form, then the rectangle scaled
    // down to the unit square in front of it.
    const double x0 = to[0].x, y0 = to[0].y, x1 = to[1].x, y1 = to[1].y;
    const double x2 = to[2].x, y2 = to[2].y, x3 = to[3].x, y3 = to[3].y;
    // sx and sy are both zero exactly when the quad is a parallelogram, which needs no projective
    // terms.
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    std::array<double, 9> m{};
    if (sx == 0.0 && sy == 0.0) {
        // Affine case: the unit square's (1,0) goes to to[1] and its (0,1) goes to to[3]; the quad
        // (0,0), (2,0), (2,1), (0,1) gives the columns (2,0) and (0,1).
        m = {x1 - x0, x3 - x0, x0, y1 - y0, y3 - y0, y0, 0, 0, 1};
    } else {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        // g and h are the projective terms that bend the square onto a general quad.
        const double g = (sx * dy2 - dx2 * sy) / den;
        const double h = (dx1 * sy - sx * dy1) / den;
        m = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
    }
    // Compose applies the scaling first, so (width, 0) becomes (1, 0) and lands on to[1].
    return Homography(m).Compose(Affine(1.0 / width, 0, 0, 0, 1.0 / height, 0));
}

Homography Homography::Inverse() const {
    const auto& a = m_;
    std::array<double, 9> adj = {
        a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
        a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
        a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    // Determinant by expansion along the first row, reusing the cofactors in the adjugate's first
    // column.
    const double det = a[0] * adj[0] + a[1] * adj[3] + a[2] * adj[6];
    for (double& v : adj) v /= det;
    return Homography(adj);
}

Homography Homography::Compose(const Homography& other) const {
    std::array<double, 9> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += m_[i * 3 + k] * other.m_[k * 3 + j];
    return Homography(r);
}

}  // namespace symtest
