#include "aztec/bullseye_candidates.h"

#include <algorithm>
#include <cstring>

namespace symdec::aztec {
namespace {

constexpr int kDeepest = 253;   // saturation (odd: light); dark saturates at 252
constexpr uint8_t kFlooded = 255;

// Run k of a row covers columns starts[k] .. starts[k + 1] - 1; returns the
// number of runs.
int FindRuns(const uint8_t* colour, int w, int32_t* starts) {
    int n = 0;
    starts[n++] = 0;
    int c = 1;
    while (c < w) {
        if (c + 8 <= w) {
            uint64_t here, before;
            std::memcpy(&here, colour + c, 8);
            std::memcpy(&before, colour + c - 1, 8);
            if (here == before) {
                c += 8;
                continue;
            }
        }
        if (colour[c] != colour[c - 1]) starts[n++] = c;
        ++c;
    }
    starts[n] = w;
    return n;
}

// The depth reached from a neighbouring row's pixel: one more when the
// colour changes (the binary plane's low bit is 0 dark, 1 light).
inline uint8_t Step(uint8_t neighbour, uint8_t colour) {
    const uint8_t v = static_cast<uint8_t>(neighbour + ((neighbour ^ colour) & 1));
    return static_cast<uint8_t>(v > kDeepest ? v - 2 : v);
}

enum class Sweep { kFirstRow, kDown, kLastRow, kUp };

// One row of a sweep. Every pixel first takes the depth from the pixel
// above (downward) or below (upward); in the upward sweep it keeps its
// downward depth when that is smaller. Then the passes along the row: every
// pixel of a run reaches every other without a colour change, so a run takes
// its smallest depth; each run is at most its neighbour's + 1 (neighbouring
// runs differ in colour) and the two end runs at most 1 (keeping parity).
// Returns the row's largest depth.
int SweepRow(Sweep sweep, const uint8_t* colour, const uint8_t* neighbour, int w, DepthScratch& scratch, uint8_t* d) {
    int32_t* starts = scratch.runStarts;
    uint8_t* runDepth = scratch.runDepths;
    const int n = FindRuns(colour, w, starts);
    for (int k = 0; k < n; ++k) {
        const int c0 = starts[k], c1 = starts[k + 1];
        const uint8_t bit = colour[c0] & 1;
        uint8_t smallest = kFlooded;
        switch (sweep) {
        case Sweep::kFirstRow:
        case Sweep::kLastRow: smallest = bit; break;
        case Sweep::kDown:
            for (int c = c0; c < c1; ++c) smallest = std::min(smallest, Step(neighbour[c], bit));
            break;
        case Sweep::kUp:
            for (int c = c0; c < c1; ++c) smallest = std::min(smallest, std::min(d[c], Step(neighbour[c], bit)));
            break;
        }
        runDepth[k] = smallest;
    }
    runDepth[0] = std::min<uint8_t>(runDepth[0], colour[0] & 1);
    for (int k = 1; k < n; ++k) runDepth[k] = std::min<uint8_t>(runDepth[k], runDepth[k - 1] + 1);
    runDepth[n - 1] = std::min<uint8_t>(runDepth[n - 1], colour[w - 1] & 1);
    for (int k = n - 2; k >= 0; --k) runDepth[k] = std::min<uint8_t>(runDepth[k], runDepth[k + 1] + 1);
    int deepest = 0;
    for (int k = 0; k < n; ++k) {
        std::memset(d + starts[k], runDepth[k], static_cast<size_t>(starts[k + 1] - starts[k]));
        deepest = std::max<int>(deepest, runDepth[k]);
    }
    return deepest;
}

}  // namespace

int ComputeNestingDepth(const Plane& binary, DepthScratch& scratch, Plane& depth) {
    const int h = binary.height, w = binary.width;
    depth.height = h;
    depth.width = w;
    // Downward sweep: paths from the top, left and right edges.
    for (int r = 0; r < h; ++r) {
        SweepRow(r == 0 ? Sweep::kFirstRow : Sweep::kDown, binary.Row(r), r == 0 ? nullptr : depth.Row(r - 1), w, scratch,
                 depth.Row(r));
    }
    // Upward sweep: paths from the bottom edge too, so that the depth does
    // not grow towards the bottom of a large symbol.
    int deepest = 0;
    for (int r = h - 1; r >= 0; --r) {
        const int rowDeepest = SweepRow(r == h - 1 ? Sweep::kLastRow : Sweep::kUp, binary.Row(r),
                                        r == h - 1 ? nullptr : depth.Row(r + 1), w, scratch, depth.Row(r));
        scratch.rowDeepest[r] = static_cast<uint8_t>(rowDeepest);
        deepest = std::max(deepest, rowDeepest);
    }
    return deepest;
}

namespace {

// Floods the region of the seed's colour, marking it in the depth plane, and
// returns its centre.
PointF FloodRegion(const Plane& binary, Plane& depth, int seedRow, int seedColumn, PendingPixels& pending) {
    const int h = binary.height, w = binary.width;
    const bool dark = IsDark(binary.At(seedRow, seedColumn));
    double rowSum = 0, columnSum = 0;
    long count = 0;
    int top = 0;
    auto push = [&](int r, int c) {
        uint8_t& mark = depth.Row(r)[c];
        if (mark == kFlooded || IsDark(binary.At(r, c)) != dark || top == kMaxPendingPixels) return;
        mark = kFlooded;
        rowSum += r;
        columnSum += c;
        ++count;
        pending[static_cast<size_t>(top++)] = {r, c};
    };
    // Only rows 2 .. h - 2 and columns 2 .. w - 2 are entered from a neighbour.
    auto enter = [&](int r, int c) {
        if (r >= 2 && r <= h - 2 && c >= 2 && c <= w - 2) push(r, c);
    };
    push(seedRow, seedColumn);
    while (top > 0) {
        const auto [r, c] = pending[static_cast<size_t>(--top)];
        enter(r - 1, c);
        enter(r + 1, c);
        enter(r, c - 1);
        enter(r, c + 1);
    }
    return {static_cast<float>(columnSum / static_cast<double>(count)), static_cast<float>(rowSum / static_cast<double>(count))};
}

}  // namespace

void CollectCandidates(const Plane& binary, const DepthScratch& scratch, int maxDepth, Plane& depth,
                       PendingPixels& pending, CandidateList& candidates) {
    const int h = binary.height, w = binary.width;
    candidates.count = 0;
    // The deepest regions come first: in a large symbol many data regions lie
    // one level less deep than the bullseye centre.
    for (int seedDepth = maxDepth; seedDepth >= (maxDepth > 6 ? maxDepth - 1 : maxDepth); --seedDepth) {
        for (int r = h - 1; r >= 0; --r) {
            if (scratch.rowDeepest[r] < seedDepth) continue;
            const uint8_t* d = depth.Row(r);
            for (int c = w - 1; c >= 0; --c) {
                if (d[c] != seedDepth) continue;
                if (candidates.count == kMaxCandidates) return;
                candidates.centres[static_cast<size_t>(candidates.count++)] = FloodRegion(binary, depth, r, c, pending);
            }
        }
    }
}

}  // namespace symdec::aztec
