// Rays from a candidate centre and the concentric square rings of the
// bullseye they cross.
#pragma once

#include <array>
#include <cstdint>

#include "aztec/binarisation.h"
#include "aztec/geometry.h"
#include "aztec/image_plane.h"

namespace symdec::aztec {

inline constexpr int kRayCount = 512;  // 64 per octant, clockwise from the +x axis
inline constexpr int kRingCount = 6;   // transitions recorded per ray: the full-range bullseye

struct Transition {
    PointF boundary;     // sub-pixel position of the colour change on the ray
    float distance = 0;  // from the centre to `boundary`
};

struct RayTable {
    std::array<std::array<Transition, kRingCount>, kRayCount> transitions;
    std::array<uint8_t, kRayCount> counts;
};

// Ring k is the square made of the k-th transition of every ray.
struct Ring {
    std::array<PointF, 4> corners{};  // clockwise
    bool square = false;              // corners found and the sides agree within 30 %
};

using RingSet = std::array<Ring, kRingCount>;

// Follows 512 rays from `centre` for at most 512 steps each, recording the
// first kRingCount colour changes of the thresholded image; a ray stops
// within 2 pixels of the border. Each change is placed between the two
// pixels where the grey level crosses the threshold.
void CastRays(const GreyImage& grey, const Plane& binary, PointF centre, RayTable& rays);

// Finds the corners of every ring that all rays cross and marks the rings
// that pass the squareness test.
void MeasureRings(const RayTable& rays, RingSet& rings);

}  // namespace symdec::aztec
