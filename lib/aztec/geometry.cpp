/*
 * Derives lines, crossings and projective mappings for the symbol frame from image points. FitLine
 * takes a centroid and covariance principal axis, and Intersect solves the two line equations by
 * Cramer's rule. A PerspectiveTransform is either composed from two four-corner quads through the
 * unit square (SquareToQuad, Adjugate, Multiply) or fitted to n point pairs through normal
 * equations that Solve reduces. Matrices are 3 x 3, row-major, and used with row vectors, so in a
 * product the left factor maps first. Degenerate or non-finite results come back as false.
 */
#include "aztec/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace symdec::aztec {
namespace {

using Matrix = std::array<double, 9>;

bool AllFinite(const Matrix& m) {
    for (double v : m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// The mapping of the unit square (0,0), (1,0), (1,1), (0,1) onto q.
bool SquareToQuad(const std::array<PointF, 4>& q, Matrix& m) {
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    // Zero for a parallelogram (the unit square gives 0 - 1 + 1 - 0 = 0), so a13 = a23 = 0 and the
    // mapping is affine.
    const double dx3 = x0 - x1 + x2 - x3, dy3 = y0 - y1 + y2 - y3;
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    // Zero when the two sides meeting at corner 2 are parallel.
    if (det == 0) return false;
    const double a13 = (dx3 * dy2 - dx2 * dy3) / det;
    const double a23 = (dx1 * dy3 - dx3 * dy1) / det;
    // Rows multiply x, y and 1. For (1, 0), [1 0 1] * m gives X = (x1 - x0 + a13 x1 + x0) / (a13 +
    // 1) = x1, so corner 1 lands on q[1].
    m = {x1 - x0 + a13 * x1, y1 - y0 + a13 * y1, a13,
         x3 - x0 + a23 * x3, y3 - y0 + a23 * y3, a23,
         x0, y0, 1};
    return AllFinite(m);
}

// Inverse up to scale (the adjugate), which is all a projective map needs.
bool Adjugate(const Matrix& a, Matrix& out) {
    out = {a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
           a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
           a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]};
    // Expands along the first row of `a` with the cofactors in out[0], out[3] and out[6], because
    // the adjugate is the transpose of the cofactor matrix.
    const double det = a[0] * out[0] + a[1] * out[3] + a[2] * out[6];
    return det != 0 && std::isfinite(det);
}

// Plain row-major product a * b; with row vectors, a maps first.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            for (int col = 0; col < 3; ++col) c[r * 3 + col] += a[r * 3 + k] * b[k * 3 + col];
    return c;
}

// Solves the n x n system a x = b in place (Gaussian elimination with
// partial pivoting); false when it is singular.
template <size_t N>
bool Solve(std::array<std::array<double, N + 1>, N>& a, std::array<double, N>& x) {
    for (size_t col = 0; col < N; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < N; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        // The negated comparison also rejects a NaN pivot, and a pivot near 1e-12 or below counts
        // as singular.
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return false;
        std::swap(a[col], a[pivot]);
        for (size_t r = col + 1; r < N; ++r) {
            const double f = a[r][col] / a[col][col];
            for (size_t c = col; c <= N; ++c) a[r][c] -= f * a[col][c];
        }
    }
    // Back substitution from the last row; `col-- > 0` stops at 0 without wrapping the unsigned
    // index.
    for (size_t col = N; col-- > 0;) {
        double v = a[col][N];
        for (size_t c = col + 1; c < N; ++c) v -= a[col][c] * x[c];
        x[col] = v / a[col][col];
    }
    return true;
}

}  // namespace

float Length(PointF v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool FitLine(const PointF* points, int n, Line& line) {
    if (n < 4) return false;
    double sx = 0, sy = 0, xx = 0, xy = 0, yy = 0;
    for (int i = 0; i < n; ++i) {
        const PointF p = points[i];
        sx += p.x;
        sy += p.y;
        // Products are summed in double so that large coordinates keep their precision in the
        // covariance.
        xx += static_cast<double>(p.x) * p.x;
        xy += static_cast<double>(p.x) * p.y;
        yy += static_cast<double>(p.y) * p.y;
    }
    const double mx = sx / n, my = sy / n;
    const double cxx = xx / n - mx * mx, cxy = xy / n - mx * my, cyy = yy / n - my * my;
    // Half the atan2 angle is the major axis of the covariance; the normal is that direction
    // turned by 90 degrees.
    const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);  // direction of the principal axis
    line.point = {static_cast<float>(mx), static_cast<float>(my)};
    line.normal = {static_cast<float>(-std::sin(angle)), static_cast<float>(std::cos(angle))};
    return true;
}

bool Intersect(const Line& a, const Line& b, PointF& p) {
    // a.normal . p = a.normal . a.point, likewise for b.
    const double ca = static_cast<double>(a.normal.x) * a.point.x + static_cast<double>(a.normal.y) * a.point.y;
    const double cb = static_cast<double>(b.normal.x) * b.point.x + static_cast<double>(b.normal.y) * b.point.y;
    const double det = static_cast<double>(a.normal.x) * b.normal.y - static_cast<double>(a.normal.y) * b.normal.x;
    // For unit normals det is the sine of the angle between the lines; 0.1 is about 5.7 degrees.
    if (std::fabs(det) < 0.1) return false;
    p = {static_cast<float>((ca * b.normal.y - cb * a.normal.y) / det),
         static_cast<float>((a.normal.x * cb - b.normal.x * ca) / det)};
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool PerspectiveTransform::Build(const std::array<PointF, 4>& from, const std::array<PointF, 4>& to) {
    Matrix squareToFrom, fromToSquare, squareToTo;
    if (!SquareToQuad(from, squareToFrom) || !Adjugate(squareToFrom, fromToSquare) || !SquareToQuad(to, squareToTo))
        return false;
    // Left to right: `from` to the unit square, then the unit square to `to`. Scaling from the
    // adjugate cancels in Map.
    m_ = Multiply(fromToSquare, squareToTo);
    return AllFinite(m_);
}

bool PerspectiveTransform::Fit(const PointF* from, const PointF* to, int n) {
    if (n < 4) return false;
    // Normalised coordinates keep the normal equations well conditioned.
    double fromScale = 0, cx = 0, cy = 0, toScale = 0;
    for (int i = 0; i < n; ++i) {
        // `from` is scaled by its largest absolute coordinate and `to` is centred on its centroid
        // and scaled by its farthest point, so both lie within about unit size.
        fromScale = std::max(fromScale, static_cast<double>(std::max(std::fabs(from[i].x), std::fabs(from[i].y))));
        cx += to[i].x;
        cy += to[i].y;
    }
    cx /= n;
    cy /= n;
    for (int i = 0; i < n; ++i) toScale = std::max(toScale, std::hypot(to[i].x - cx, to[i].y - cy));
    // Also false when all `from` points sit at the origin or all `to` points coincide; the negated
    // form catches NaN.
    if (!(fromScale > 0) || !(toScale > 0)) return false;
    // Unknowns h0..h7 of X = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), Y likewise with h3..h5.
    std::array<std::array<double, 9>, 8> normal{};
    auto accumulate = [&](const std::array<double, 8>& row, double rhs) {
        for (size_t r = 0; r < 8; ++r) {
            for (size_t c = 0; c < 8; ++c) normal[r][c] += row[r] * row[c];
            normal[r][8] += row[r] * rhs;
        }
    };
    for (int i = 0; i < n; ++i) {
        const double x = from[i].x / fromScale, y = from[i].y / fromScale;
        const double u = (to[i].x - cx) / toScale, v = (to[i].y - cy) / toScale;
        // Each pair gives two equations linear in h, from X (h6 x + h7 y + 1) = h0 x + h1 y + h2.
        // Adding row^T row builds A^T A, with A^T b in column 8.
        accumulate({x, y, 1, 0, 0, 0, -x * u, -y * u}, u);
        accumulate({0, 0, 0, x, y, 1, -x * v, -y * v}, v);
    }
    std::array<double, 8> h{};
    if (!Solve<8>(normal, h)) return false;
    // Puts the numerator coefficients of X at indices 0, 3, 6 and the denominator coefficients at
    // 2, 5, 8 for the row-vector layout.
    const Matrix fitted = {h[0], h[3], h[6], h[1], h[4], h[7], h[2], h[5], 1};
    const Matrix scaleFrom = {1 / fromScale, 0, 0, 0, 1 / fromScale, 0, 0, 0, 1};
    const Matrix unscaleTo = {toScale, 0, 0, 0, toScale, 0, cx, cy, 1};
    // Normalises `from`, applies the fit, then undoes the normalisation of `to`: the scale by
    // toScale, and the shift by cx, cy from the third row.
    m_ = Multiply(Multiply(scaleFrom, fitted), unscaleTo);
    return AllFinite(m_);
}

PointF PerspectiveTransform::Map(float x, float y) const {
    // W is zero on the line that the mapping sends to infinity, and there X and Y become infinite
    // or NaN.
    const double w = m_[2] * x + m_[5] * y + m_[8];
    return {static_cast<float>((m_[0] * x + m_[3] * y + m_[6]) / w), static_cast<float>((m_[1] * x + m_[4] * y + m_[7]) / w)};
}

}  // namespace symdec::aztec
