// Plane geometry of the QR image path: points in image coordinates (x the
// column, y the row, rows growing downwards) and lines a x + b y + c = 0.
#pragma once

#include <cmath>

namespace symdec::qr {

struct PointF {
    double x = 0.0;
    double y = 0.0;
};

inline PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
inline PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
inline PointF operator*(double k, PointF a) { return {k * a.x, k * a.y}; }
inline double Cross(PointF u, PointF v) { return u.x * v.y - u.y * v.x; }
inline double Dot(PointF u, PointF v) { return u.x * v.x + u.y * v.y; }
inline double Length(PointF u) { return std::sqrt(Dot(u, u)); }

struct LineF {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double Distance(PointF p) const { return a * p.x + b * p.y + c; }
};

// The line through two points, normalised to a^2 + b^2 = 1 and oriented so
// that `inside` lies on its non-positive side. False for coincident points.
inline bool LineThrough(PointF p, PointF q, PointF inside, LineF& line) {
    const double a = q.y - p.y;
    const double b = p.x - q.x;
    const double norm = std::sqrt(a * a + b * b);
    if (norm == 0.0) return false;
    line = {a / norm, b / norm, -(a * p.x + b * p.y) / norm};
    if (line.Distance(inside) > 0.0) line = {-line.a, -line.b, -line.c};
    return true;
}

// Intersection of two lines; false when they are parallel.
inline bool Intersect(const LineF& l, const LineF& m, PointF& point) {
    const double det = l.a * m.b - m.a * l.b;
    if (det == 0.0) return false;
    point = {(l.b * m.c - m.b * l.c) / det, (m.a * l.c - l.a * m.c) / det};
    return true;
}

}  // namespace symdec::qr
