#include "aztec/bullseye_candidates.h"

#include <algorithm>
#include <cstring>

namespace symdec::aztec {
namespace {

// The largest value not above `limit` with the parity of `value`.
inline int LowerKeepingParity(int value, int limit) {
    if (value <= limit) return value;
    return ((value ^ limit) & 1) ? limit - 1 : limit;
}

inline int Saturate(int value) { return value <= 255 ? value : 254 + (value & 1); }

}  // namespace

namespace {

// Lowers every depth of a row to at most 1 at both ends and to at most its
// neighbour's + 1, keeping parity.
void ReduceAlongRow(uint8_t* d, int w) {
    d[0] = static_cast<uint8_t>(LowerKeepingParity(d[0], 1));
    for (int c = 1; c < w; ++c) d[c] = static_cast<uint8_t>(LowerKeepingParity(d[c], d[c - 1] + 1));
    d[w - 1] = static_cast<uint8_t>(LowerKeepingParity(d[w - 1], 1));
    for (int c = w - 2; c >= 0; --c) d[c] = static_cast<uint8_t>(LowerKeepingParity(d[c], d[c + 1] + 1));
}

}  // namespace

int ComputeNestingDepth(const Plane& binary, Plane& depth) {
    const int h = binary.height, w = binary.width;
    depth.height = h;
    depth.width = w;
    // Downward sweep: paths from the top, left and right edges.
    for (int r = 0; r < h; ++r) {
        const uint8_t* colour = binary.Row(r);
        uint8_t* d = depth.Row(r);
        if (r == 0) {
            for (int c = 0; c < w; ++c) d[c] = IsDark(colour[c]) ? 0 : 1;
        } else {
            const uint8_t* above = depth.Row(r - 1);
            for (int c = 0; c < w; ++c) {
                const int light = IsDark(colour[c]) ? 0 : 1;
                d[c] = static_cast<uint8_t>(Saturate(above[c] + ((above[c] & 1) != light)));
            }
        }
        ReduceAlongRow(d, w);
    }
    // Upward sweep: paths from the bottom edge too, so that the depth does
    // not grow towards the bottom of a large symbol.
    int deepest = 0;
    for (int r = h - 1; r >= 0; --r) {
        uint8_t* d = depth.Row(r);
        if (r == h - 1) {
            for (int c = 0; c < w; ++c) d[c] = static_cast<uint8_t>(LowerKeepingParity(d[c], 1));
        } else {
            const uint8_t* below = depth.Row(r + 1);
            for (int c = 0; c < w; ++c) {
                const int fromBelow = below[c] + ((below[c] & 1) != (d[c] & 1));
                if (fromBelow < d[c]) d[c] = static_cast<uint8_t>(fromBelow);
            }
        }
        ReduceAlongRow(d, w);
        deepest = std::max(deepest, static_cast<int>(*std::max_element(d, d + w)));
    }
    return deepest;
}

namespace {

// Floods the region of the seed's colour and returns its centre.
PointF FloodRegion(const Plane& binary, Plane& marks, int seedRow, int seedColumn, PendingPixels& pending) {
    const int h = binary.height, w = binary.width;
    const bool dark = IsDark(binary.At(seedRow, seedColumn));
    double rowSum = 0, columnSum = 0;
    long count = 0;
    int top = 0;
    auto push = [&](int r, int c) {
        uint8_t& mark = marks.Row(r)[c];
        if (mark || IsDark(binary.At(r, c)) != dark || top == kMaxPendingPixels) return;
        mark = 1;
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

void CollectCandidates(const Plane& binary, const Plane& depth, int maxDepth, Plane& marks, PendingPixels& pending,
                       CandidateList& candidates) {
    const int h = binary.height, w = binary.width;
    marks.height = h;
    marks.width = w;
    std::memset(marks.data, 0, static_cast<size_t>(h) * static_cast<size_t>(w));
    candidates.count = 0;
    // The deepest regions come first: in a large symbol many data regions lie
    // one level less deep than the bullseye centre.
    for (int seedDepth = maxDepth; seedDepth >= (maxDepth > 6 ? maxDepth - 1 : maxDepth); --seedDepth) {
        for (int r = h - 1; r >= 0; --r) {
            const uint8_t* d = depth.Row(r);
            const uint8_t* mark = marks.Row(r);
            for (int c = w - 1; c >= 0; --c) {
                if (d[c] != seedDepth || mark[c]) continue;
                if (candidates.count == kMaxCandidates) return;
                candidates.centres[static_cast<size_t>(candidates.count++)] = FloodRegion(binary, marks, r, c, pending);
            }
        }
    }
}

}  // namespace symdec::aztec
