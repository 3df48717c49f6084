// Points, the symbol-to-image transform and the candidate quadrilateral.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace symdec::dm {

// A position in the working image, in pixels.
struct Point {
    float row;
    float column;
};

inline Point operator+(Point a, Point b) { return {a.row + b.row, a.column + b.column}; }
inline Point operator-(Point a, Point b) { return {a.row - b.row, a.column - b.column}; }
inline Point operator*(Point a, float s) { return {a.row * s, a.column * s}; }
inline Point Midpoint(Point a, Point b) { return {(a.row + b.row) / 2, (a.column + b.column) / 2}; }
// z component of a x b with (row, column) as (y, x).
inline float Cross(Point a, Point b) { return a.column * b.row - a.row * b.column; }
inline float Dot(Point a, Point b) { return a.row * b.row + a.column * b.column; }
inline float Length(Point a) { return std::sqrt(a.row * a.row + a.column * a.column); }
// The larger coordinate difference, |row| + |column| and squared length.
inline float MaxExtent(Point a) { return std::max(std::fabs(a.row), std::fabs(a.column)); }
inline float L1Length(Point a) { return std::fabs(a.row) + std::fabs(a.column); }
inline float SquaredLength(Point a) { return Dot(a, a); }

// std::llround (halves away from zero) without the library call, which the
// fixed-point line and grid walks make millions of times per image. Beyond
// 2^52 (and for NaN) the library does it.
inline int64_t RoundToInt64(double x) {
    constexpr double kExactBelow = 4503599627370496.0;  // 2^52: every double is whole above it
    if (!(std::fabs(x) < kExactBelow)) return std::llround(x);
    int64_t whole = static_cast<int64_t>(x);  // truncated
    const double fraction = x - static_cast<double>(whole);  // exact
    if (fraction >= 0.5) ++whole;
    if (fraction <= -0.5) --whole;
    return whole;
}

// Intersection of the line through a and b with the line through c and d;
// false when they are (nearly) parallel.
inline bool IntersectLines(Point a, Point b, Point c, Point d, Point& at) {
    const Point r = b - a;
    const Point s = d - c;
    const float denominator = Cross(r, s);
    if (std::fabs(denominator) < 1e-6f) return false;
    const float t = Cross(c - a, s) / denominator;
    at = a + r * t;
    return true;
}

// Projective map from symbol coordinates (u across the columns, w down the
// rows, both 0 .. 1) to the image:
//   row    = (h0 u + h3 w + h6) / (h2 u + h5 w + h8)
//   column = (h1 u + h4 w + h7) / (h2 u + h5 w + h8),  h8 = 1.
struct Transform {
    std::array<double, 9> h{};

    double Denominator(double u, double w) const { return h[2] * u + h[5] * w + h[8]; }
    Point Map(double u, double w) const {
        const double z = Denominator(u, w);
        return {static_cast<float>((h[0] * u + h[3] * w + h[6]) / z), static_cast<float>((h[1] * u + h[4] * w + h[7]) / z)};
    }
};

// Polarity bytes of a candidate.
inline constexpr int kDarkOnLight = 0;
inline constexpr int kLightOnDark = 255;
inline constexpr int kPolarityUnknown = 127;

// Stages a candidate reaches.
inline constexpr int kStageNone = 0;
inline constexpr int kStageThreeCorners = 3;
inline constexpr int kStageLocated = 4;

// One candidate symbol: corners 0 and 2 are the free ends of the solid L,
// corner 1 its vertex, corner 3 the opposite corner (after L identification).
struct Candidate {
    std::array<Point, 4> located{};  // moved by the refinement stages
    std::array<Point, 4> fit{};      // adjusted by the grid fit; the transform is built from them
    // The search's other choice for corner 3 (the region's opposite vertex or
    // the parallelogram completion), tried when the first fails the pre-check.
    Point otherCorner3{};
    int stage = kStageNone;
    int polarity = kPolarityUnknown;
    int moduleRows = -1;
    int moduleColumns = -1;
    float pitchRows = 0.0f;
    float pitchColumns = 0.0f;
    float gridCost = 10000.0f;
    Transform transform;
    float du = 0.0f;  // grid offset added to u and w by every user of the transform
    float dw = 0.0f;
    bool mirrored = false;
    bool halfResolution = false;
};

}  // namespace symdec::dm
