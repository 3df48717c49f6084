// Points and perspective mappings between the symbol frame and the image.
#pragma once

#include <array>

namespace symdec::aztec {

// Image position: x = column, y = row, in pixels (pixel centres at integers).
struct PointF {
    float x = 0;
    float y = 0;
};

inline PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
inline PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
inline PointF operator*(PointF a, float s) { return {a.x * s, a.y * s}; }
inline PointF Midpoint(PointF a, PointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The nearest integer (halves upward), without a library call. `v` must lie
// well within the range of int.
inline int RoundToInt(float v) {
    const float shifted = v + 0.5f;
    const int truncated = static_cast<int>(shifted);
    return truncated - (shifted < static_cast<float>(truncated) ? 1 : 0);
}
float Length(PointF v);

// A straight line through `point` with unit `normal`.
struct Line {
    PointF point;
    PointF normal;

    // Distance of p from the line, positive on the side the normal points to.
    float SignedDistance(PointF p) const {
        const PointF d = p - point;
        return d.x * normal.x + d.y * normal.y;
    }
};

// The orthogonal least-squares line through n points (their centroid and
// principal direction). False for fewer than 4 points.
bool FitLine(const PointF* points, int n, Line& line);

// The crossing of two lines; false when they are less than ~6 degrees apart
// or the crossing is not finite.
bool Intersect(const Line& a, const Line& b, PointF& p);

// A projective mapping of the plane, (x, y) -> (X, Y).
class PerspectiveTransform {
public:
    // Maps the quadrilateral `from` onto `to`, corner i onto corner i.
    // Returns false when either is degenerate or the result is not finite.
    bool Build(const std::array<PointF, 4>& from, const std::array<PointF, 4>& to);

    // The least-squares mapping of the n >= 4 points `from` onto `to`.
    // Returns false when the points do not determine one.
    bool Fit(const PointF* from, const PointF* to, int n);

    PointF Map(float x, float y) const;

private:
    // Row-vector convention: [X Y W] = [x y 1] * m.
    std::array<double, 9> m_{};
};

}  // namespace symdec::aztec
