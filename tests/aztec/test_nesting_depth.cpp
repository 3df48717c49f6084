// Nesting depth of the thresholded image: the fewest colour changes on a
// path from the image edge, as the bullseye search uses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "aztec/bullseye_candidates.h"

namespace aztest {
namespace {

using symdec::aztec::ComputeNestingDepth;
using symdec::aztec::DepthScratch;
using symdec::aztec::Plane;

constexpr uint8_t kDark = 0, kLight = 255;

// A thresholded image and the depth plane computed from it.
struct DepthFixture {
    int height, width;
    std::vector<uint8_t> binary, depth, runDepths, rowDeepest;
    std::vector<int32_t> runStarts, keptRuns;
    int deepest = 0;

    DepthFixture(int h, int w)
        : height(h), width(w), binary(static_cast<size_t>(h * w), kLight), depth(binary.size()),
          runDepths(2 * static_cast<size_t>(w)), rowDeepest(static_cast<size_t>(h)),
          runStarts(2 * static_cast<size_t>(w + 1)), keptRuns(static_cast<size_t>(h)) {}

    uint8_t& Pixel(int r, int c) { return binary[static_cast<size_t>(r * width + c)]; }
    int Depth(int r, int c) const { return depth[static_cast<size_t>(r * width + c)]; }

    void FillRect(int r0, int c0, int r1, int c1, uint8_t colour) {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) Pixel(r, c) = colour;
    }

    // Full depths in the rows whose largest depth reaches `shallowest`.
    void Compute(int shallowest = 0) {
        const Plane in{binary.data(), height, width};
        Plane out{depth.data(), height, width};
        DepthScratch scratch{runStarts.data(), runDepths.data(), rowDeepest.data(), keptRuns.data()};
        deepest = ComputeNestingDepth(in, scratch, out);
        symdec::aztec::FillDepthRows(in, scratch, shallowest, out);
    }

    // The exact fewest colour changes from the edge (edge pixels start at 0
    // when dark, 1 when light), by breadth-first search.
    std::vector<int> Exact() const {
        std::vector<int> d(binary.size(), 1 << 20);
        std::deque<int> queue;
        auto colourBit = [&](int i) { return binary[static_cast<size_t>(i)] == kDark ? 0 : 1; };
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                if (r > 0 && r < height - 1 && c > 0 && c < width - 1) continue;
                const int i = r * width + c;
                d[static_cast<size_t>(i)] = colourBit(i);
                queue.push_back(i);
            }
        }
        while (!queue.empty()) {
            const int i = queue.front();
            queue.pop_front();
            const int r = i / width, c = i % width;
            const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= height || n[1] >= width) continue;
                const int j = n[0] * width + n[1];
                const int cost = colourBit(i) == colourBit(j) ? 0 : 1;
                if (d[static_cast<size_t>(i)] + cost >= d[static_cast<size_t>(j)]) continue;
                d[static_cast<size_t>(j)] = d[static_cast<size_t>(i)] + cost;
                if (cost == 0) queue.push_front(j);
                else queue.push_back(j);
            }
        }
        return d;
    }
};

TEST(AztecNestingDepth, ConcentricSquaresCountTheirRings) {
    DepthFixture f(41, 47);
    // Six rings of 3 pixels around a dark 3 x 3 centre at (20, 23).
    for (int ring = 6; ring >= 0; --ring) {
        const int half = 1 + 3 * ring;
        f.FillRect(20 - half, 23 - half, 21 + half, 24 + half, ring % 2 == 0 ? kDark : kLight);
    }
    f.Compute();
    // The light background outside the rings is 1; every ring adds one.
    EXPECT_EQ(f.Depth(0, 0), 1);
    EXPECT_EQ(f.Depth(20, 23), 8);
    EXPECT_EQ(f.deepest, 8);
    for (int ring = 0; ring <= 6; ++ring) EXPECT_EQ(f.Depth(20, 23 + 3 * ring), 8 - ring) << "ring " << ring;
}

// Rows that never reach the shallowest depth asked for keep at least their
// colours' parity, which is all that a flood reads there; the others keep
// every depth.
TEST(AztecNestingDepth, ShallowRowsKeepTheColour) {
    DepthFixture f(41, 47);
    for (int ring = 6; ring >= 0; --ring) {
        const int half = 1 + 3 * ring;
        f.FillRect(20 - half, 23 - half, 21 + half, 24 + half, ring % 2 == 0 ? kDark : kLight);
    }
    f.Compute(8);
    const std::vector<int> exact = f.Exact();
    for (int r = 0; r < f.height; ++r) {
        for (int c = 0; c < f.width; ++c) {
            const size_t i = static_cast<size_t>(r * f.width + c);
            ASSERT_EQ(f.depth[i] % 2, f.binary[i] == kDark ? 0 : 1) << "row " << r << ", column " << c;
            if (r >= 19 && r <= 21) {
                ASSERT_EQ(f.depth[i], exact[i]) << "row " << r << ", column " << c;
            }
        }
    }
}

// Past 253 rings the depth saturates, at 252 on dark and 253 on light, so
// that it keeps the colour's parity.
TEST(AztecNestingDepth, DeepNestingSaturatesKeepingTheColour) {
    constexpr int kRings = 260, kCentre = kRings + 1;
    DepthFixture f(2 * kCentre + 1, 2 * kCentre + 1);
    // One-pixel rings, the outermost dark on the light background: the
    // centre pixel lies kRings + 1 rings deep.
    for (int ring = kRings - 1; ring >= 0; --ring) {
        f.FillRect(kCentre - ring, kCentre - ring, kCentre + ring + 1, kCentre + ring + 1,
                   (kRings - 1 - ring) % 2 == 0 ? kDark : kLight);
    }
    f.Compute();
    const std::vector<int> exact = f.Exact();
    for (size_t i = 0; i < exact.size(); ++i) {
        const int expected = exact[i] <= 253 ? exact[i] : 252 + exact[i] % 2;
        ASSERT_EQ(f.depth[i], expected) << "pixel " << i << ", exact depth " << exact[i];
    }
    EXPECT_EQ(exact[static_cast<size_t>(kCentre * f.width + kCentre)], kRings + 1);
    EXPECT_EQ(f.deepest, 253);
}

// A light pocket inside a dark cup is as deep as the background when the cup
// opens towards an edge, whichever edge: the sweeps reach it from that side.
TEST(AztecNestingDepth, PocketsOpenTowardsAnyEdgeAreShallow) {
    struct Opening {
        const char* side;
        int r0, c0, r1, c1;  // the gap cut into the cup's wall
    };
    const Opening openings[] = {
        {"top", 10, 17, 14, 23}, {"bottom", 26, 17, 30, 23}, {"left", 17, 10, 23, 14}, {"right", 17, 26, 23, 30}};
    for (const Opening& o : openings) {
        DepthFixture f(40, 40);
        f.FillRect(10, 10, 30, 30, kDark);
        f.FillRect(14, 14, 26, 26, kLight);
        f.FillRect(o.r0, o.c0, o.r1, o.c1, kLight);
        f.Compute();
        EXPECT_EQ(f.Depth(20, 20), 1) << o.side;
        EXPECT_EQ(f.Depth(12, 12), 2) << o.side;
    }
}

// On noise the sweeps may miss winding paths, so a depth may exceed the
// exact one, but never falls below it and always keeps the colour's parity.
TEST(AztecNestingDepth, NoiseNeverGoesBelowTheExactDepth) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 4; ++trial) {
        DepthFixture f(37 + trial, 53 - trial);
        for (uint8_t& p : f.binary) p = random() % 3 == 0 ? kDark : kLight;
        f.Compute();
        const std::vector<int> exact = f.Exact();
        for (size_t i = 0; i < exact.size(); ++i) {
            const int d = f.depth[i];
            ASSERT_GE(d, exact[i]) << "pixel " << i;
            ASSERT_EQ(d % 2, f.binary[i] == kDark ? 0 : 1) << "pixel " << i;
        }
    }
}

}  // namespace
}  // namespace aztest
