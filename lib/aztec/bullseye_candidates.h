// Candidate bullseye centres: the most deeply nested regions of the image.
#pragma once

#include <array>
#include <cstdint>

#include "aztec/geometry.h"
#include "aztec/image_plane.h"

namespace symdec::aztec {

inline constexpr int kMaxCandidates = 5;
inline constexpr int kMaxPendingPixels = 2000;

struct PixelPosition {
    int32_t row;
    int32_t column;
};
using PendingPixels = std::array<PixelPosition, kMaxPendingPixels>;

struct CandidateList {
    std::array<PointF, kMaxCandidates> centres{};
    int count = 0;
};

// Work arrays of the depth computation, sized for the largest image: the
// runs of two rows (the row being swept and its neighbour), each as
// width + 1 starts and width depths; per row, its deepest depth and the
// number of runs whose starts the downward sweep kept for the upward one.
struct DepthScratch {
    int32_t* runStarts = nullptr;   // 2 x (width + 1)
    uint8_t* runDepths = nullptr;   // 2 x width
    uint8_t* rowDeepest = nullptr;  // height
    int32_t* keptRuns = nullptr;    // height
};

// Nesting depth of every pixel: the fewest colour changes on a path from the
// image edge, found by a downward and an upward sweep, each followed by
// passes along the row both ways. Its parity is the pixel's colour (even
// dark, odd light); values saturate at 252 / 253. Returns the largest depth.
// Rows with few runs are left in a compact form (their run depths and
// starts), for FillDepthRows.
int ComputeNestingDepth(const Plane& binary, DepthScratch& scratch, Plane& depth);

// Completes the depth plane of ComputeNestingDepth: rows whose largest depth
// reaches `shallowest` take every pixel's depth; in the others, a flood
// reads only the colours' parity, so their compact rows take just that (0
// dark, 1 light), which costs less than every depth.
void FillDepthRows(const Plane& binary, const DepthScratch& scratch, int shallowest, Plane& depth);

// Completes the depth plane (FillDepthRows, full depths from the shallowest
// seed depth on), then seeds a region at every pixel of depth D, then D - 1
// and D - 2 (not below 3), not yet in a region, scanning from the bottom row up and each row right
// to left, and floods it (4-connected, same colour, at most
// kMaxPendingPixels pending). The region's mean (or its seed, when the
// region leaked through a gap in a ring), centred in its run along the row
// and the column, is a candidate when rings of comparable width surround it
// there; the first kMaxCandidates distinct ones are kept. The depth plane
// keeps the flooded pixels marked, and the frame that no flood enters (the
// top two rows, the left two columns and the last row and column).
void CollectCandidates(const Plane& binary, const DepthScratch& scratch, int maxDepth, Plane& depth,
                       PendingPixels& pending, CandidateList& candidates);

}  // namespace symdec::aztec
