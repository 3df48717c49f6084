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

// The rings of one ray table, each measured when first asked for: a
// candidate that fails early never pays for the rest, and the innermost
// ring is never needed.
class RingSet {
public:
    // Forgets the rings measured from the previous ray table.
    void Clear() { measured_.fill(false); }
    // Ring k (0 .. kRingCount - 1) of `rays`, which must be the table the
    // set was cleared for: its corners where all rays cross it, and whether
    // it passes the squareness test.
    const Ring& Get(const RayTable& rays, int k);

private:
    std::array<Ring, kRingCount> rings_{};
    std::array<bool, kRingCount> measured_{};
};

// Follows 512 rays from `centre` for at most 512 steps each, recording the
// first kRingCount colour changes of the thresholded image; a ray stops
// within 2 pixels of the border. Each change is placed between the two
// pixels where the grey level crosses the threshold.
void CastRays(const GreyImage& grey, const Plane& binary, PointF centre, RayTable& rays);

}  // namespace symdec::aztec
