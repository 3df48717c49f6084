// Points, the symbol-to-image transform and the candidate quadrilateral.
#pragma once

#include <array>

namespace symdec::dm {

// A position in the working image, in pixels.
struct Point {
    float row;
    float column;
};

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
