// Points and vectors of the PDF417 decoder.
//
// Image coordinates are (row, column) with pixel (r, c) covering
// [r, r + 1) x [c, c + 1); a point samples the pixel its coordinates truncate
// to. Pass coordinates (line, position) of a scan orientation use the same
// type, line in `row` and position in `col`.
#pragma once

#include <cmath>

namespace symdec::pdf417 {

struct Point {
    float row = 0;
    float col = 0;
};

constexpr Point operator+(Point a, Point b) { return {a.row + b.row, a.col + b.col}; }
constexpr Point operator-(Point a, Point b) { return {a.row - b.row, a.col - b.col}; }
constexpr Point operator*(Point a, float s) { return {a.row * s, a.col * s}; }
constexpr Point operator*(float s, Point a) { return {a.row * s, a.col * s}; }
constexpr Point operator/(Point a, float s) { return {a.row / s, a.col / s}; }

inline float Length(Point v) { return std::sqrt(v.row * v.row + v.col * v.col); }
inline float Distance(Point a, Point b) { return Length(a - b); }
// u x v = u_row v_col - u_col v_row
constexpr float Cross(Point u, Point v) { return u.row * v.col - u.col * v.row; }
constexpr Point Midpoint(Point a, Point b) { return {(a.row + b.row) / 2, (a.col + b.col) / 2}; }
// The unit vector along v, or (0, 0) for a zero vector.
inline Point Unit(Point v) {
    const float length = Length(v);
    return length > 0 ? v / length : Point{};
}

// v rounded half away from zero.
constexpr long RoundHalfAway(float v) {
    return v >= 0 ? static_cast<long>(v + 0.5f) : -static_cast<long>(-v + 0.5f);
}

// A segment or line given by its two ends.
struct Segment {
    Point first;
    Point second;
};

}  // namespace symdec::pdf417
