#include "linear/scan/corner_tracing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace symdec::linear {
namespace {

constexpr int kBorder = 3;
constexpr int kWindow = 5;   // steps summed
constexpr int kHistory = 64; // steps remembered for placing the corner

struct Vec {
    double x = 0;
    double y = 0;
};

// Scales v so that its larger component is +-1; false for a zero vector.
bool unitMajor(Vec v, Vec* out) {
    const double m = std::max(std::fabs(v.x), std::fabs(v.y));
    if (m == 0) return false;
    *out = {v.x / m, v.y / m};
    return true;
}

// Positions in 1/256 pixel.
constexpr int kUnit = 256;

int toFixed(double v) { return static_cast<int>(std::lround(v * kUnit)); }

class EdgeFollower {
public:
    EdgeFollower(const LinearDecoderState& s, bool firstDark) : s_(s), firstDark_(firstDark) {}

    // Follows the outer edge at q along `along`; w points into the symbol.
    Point follow(Point q, Vec along, Vec w) const;

private:
    // The walk keeps 3 pixels from the border, so samples up to two steps
    // of w away stay inside the image.
    int pixel(int x, int y) const { return s_.rows[cell(y)][cell(x)]; }
    // The pixel of a position inside the image (never negative, so the
    // division needs no rounding toward zero).
    static int cell(int position) { return static_cast<int>(static_cast<unsigned>(position) / kUnit); }

    const LinearDecoderState& s_;
    const bool firstDark_;
};

Point EdgeFollower::follow(Point q, Vec along, Vec w) const {
    // One pixel of the dominant axis per step; the other coordinate follows
    // the digital line of `along` scaled by 256.
    const long ax = std::lround(along.x * 256), ay = std::lround(along.y * 256);
    Vec step;
    if (!unitMajor({static_cast<double>(ax), static_cast<double>(ay)}, &step)) return q;
    const int stepX = toFixed(step.x), stepY = toFixed(step.y);
    const int wx = toFixed(w.x), wy = toFixed(w.y);
    int px = q.x * kUnit + kUnit / 2, py = q.y * kUnit + kUnit / 2;  // pixel centre
    const int right = (s_.width - kBorder) * kUnit, bottom = (s_.height - kBorder) * kUnit;
    int partA[kWindow] = {}, partB[kWindow] = {};
    Point trail[kHistory];       // the last steps' points
    int inward[kHistory] = {};   // and the sums of their inward pair (c, c + w)
    int previous[5] = {};
    int summed = 0, sumA = 0, sumB = 0;
    // Levels of the edge's two sides seen so far: the outside (quiet zone)
    // at its lightest and the inside (the outer bar) at its darkest, or the
    // other way round for a light first element.
    int outsideLevel = firstDark_ ? 0 : 1 << 20, insideLevel = firstDark_ ? 1 << 20 : 0;
    // The walk notices the end of the edge a few steps late, when the summed
    // steps have lost their contrast: the corner is the last step whose
    // inward pair still looked like the symbol's side of the edge.
    auto lastOnEdge = [&](Point current) {
        const int mid = (outsideLevel + insideLevel) / 2;
        for (int j = 1; j <= std::min(summed, kHistory); ++j) {
            const int slot = (summed - j) % kHistory;
            if (firstDark_ ? inward[slot] < mid : inward[slot] > mid) return trail[slot];
        }
        return current;
    };
    for (;;) {
        const Point before{cell(px), cell(py)};
        px += stepX;
        py += stepY;
        if (px < kBorder * kUnit || py < kBorder * kUnit || px >= right || py >= bottom)
            return {px / kUnit, py / kUnit};
        const Point here{cell(px), cell(py)};
        const int c = pixel(px, py);
        const int in1 = pixel(px + wx, py + wy), in2 = pixel(px + 2 * wx, py + 2 * wy);
        const int out1 = pixel(px - wx, py - wy), out2 = pixel(px - 2 * wx, py - 2 * wy);
        const int samples[5] = {c, in1, in2, out1, out2};
        const int k = std::min(summed, kWindow);
        int weight = 2 * k;
        int mid;
        if (k > 0) {
            const int spread = std::abs(sumA - sumB) / 128;
            const int hi = std::max(sumA, sumB) - spread, lo = std::min(sumA, sumB) + spread;
            bool allAbove = true, allBelow = true;
            for (int j = 0; j < 5; ++j)
                for (int v : {samples[j], previous[j]}) {
                    allAbove = allAbove && v * weight > hi;
                    allBelow = allBelow && v * weight < lo;
                }
            if (allAbove || allBelow) return lastOnEdge(here);
            mid = (sumA + sumB) / 2;
        } else {
            weight = 1;
            mid = (c + in1 + in2 + out1 + out2) / 5;
        }
        // Lateral correction toward the edge: inward when the edge lies
        // between c and c + w, outward when even c - w is on the symbol's
        // side of the mid level (the walk has drifted into the outer bar).
        int move = 0;
        const int wc = c * weight, wIn = in1 * weight, wOut = out1 * weight;
        if (firstDark_) {
            if (wIn < mid && wc > mid) move = 1;
            else if (wOut < mid) move = -1;
        } else {
            if (wIn > mid && wc < mid) move = 1;
            else if (wOut > mid) move = -1;
        }
        px += move * wx;
        py += move * wy;
        const Point moved{cell(px), cell(py)};
        if (moved.x == before.x && moved.y == before.y) return before;
        const int slot = summed % kWindow;
        partA[slot] = move > 0 ? c + out1 : out1 + out2;
        partB[slot] = move < 0 ? c + out1 : c + in1;
        trail[summed % kHistory] = moved;
        inward[summed % kHistory] = c + in1;
        const int outside = out1 + out2;
        outsideLevel = firstDark_ ? std::max(outsideLevel, outside) : std::min(outsideLevel, outside);
        insideLevel = firstDark_ ? std::min(insideLevel, c + in1) : std::max(insideLevel, c + in1);
        ++summed;
        sumA = sumB = 0;
        for (int j = 0; j < std::min(summed, kWindow); ++j) {
            sumA += partA[j];
            sumB += partB[j];
        }
        std::copy(samples, samples + 5, previous);
        if (summed >= 2 && std::abs(sumA - sumB) < 20) return lastOnEdge(moved);
    }
}

}  // namespace

bool traceCorners(const LinearDecoderState& s, Point start, Point end, Point candidate, double dx,
                  double dy, bool readReversed, Quad* quad) {
    // Inward at each end is toward the other end. (The candidate point lies
    // on the scan line too, but not always between the two ends.)
    Vec wStart, wEnd;
    if (!unitMajor({double(end.x - start.x), double(end.y - start.y)}, &wStart)) return false;
    wEnd = {-wStart.x, -wStart.y};
    const Vec u{-dy, dx}, minusU{dy, -dx};
    const EdgeFollower follower(s, s.firstElementDark);
    Point* c = quad->corner;
    c[0] = follower.follow(start, u, wStart);
    c[1] = follower.follow(start, minusU, wStart);
    c[2] = follower.follow(end, minusU, wEnd);
    c[3] = follower.follow(end, u, wEnd);
    if (readReversed) {
        std::swap(c[0], c[1]);
        std::swap(c[3], c[2]);
    }
    const long turn = static_cast<long>(c[0].y - candidate.y) * (c[3].x - candidate.x) -
                      static_cast<long>(c[3].y - candidate.y) * (c[0].x - candidate.x);
    if (turn >= 1) {
        std::swap(c[0], c[1]);
        std::swap(c[3], c[2]);
    }
    return true;
}

}  // namespace symdec::linear
