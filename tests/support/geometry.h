// Plane geometry for rendering: points and projective maps.
#pragma once

#include <array>

namespace symtest {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// A projective map of the plane (3x3 matrix, row-major, acting on (x, y, 1)).
class Homography {
public:
    Homography();  // identity

    // The map that takes the axis-aligned rectangle [0, width] x [0, height]
    // onto the quadrilateral `to` (images of the corners (0,0), (width,0),
    // (width,height), (0,height) in that order).
    static Homography RectangleToQuad(double width, double height, const std::array<Point, 4>& to);

    Point Map(Point p) const {
        const double w = m_[6] * p.x + m_[7] * p.y + m_[8];
        return {(m_[0] * p.x + m_[1] * p.y + m_[2]) / w, (m_[3] * p.x + m_[4] * p.y + m_[5]) / w};
    }
    Homography Inverse() const;
    // (this ∘ other): apply `other` first.
    Homography Compose(const Homography& other) const;
    static Homography Affine(double a, double b, double c, double d, double e, double f);

    const std::array<double, 9>& Matrix() const { return m_; }

private:
    explicit Homography(const std::array<double, 9>& m) : m_(m) {}
    std::array<double, 9> m_;
};

}  // namespace symtest
