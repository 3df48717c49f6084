// Windows on coarse lines, the bar direction, laying and sampling scan
// lines, and edge extraction.
#include <gtest/gtest.h>

#include "linear/scan/profile_fixture.h"
#include "linear/scan/scan_line.h"
#include "linear/scan/symbol_geometry.h"

namespace {

using namespace symdec::linear;
using lineartest::ProfileFixture;
using lineartest::GreyRun;

int strongEntries(const EdgeTable& e) {
    int n = 0;
    for (int k = 0; k < e.strongCount; ++k) n += e.strongList[k] >= 0;
    return n;
}

TEST(EdgeExtraction, PlacesSubSampleEdgesAlternatingInPolarity) {
    ProfileFixture f;
    f.setProfile({{200, 10}, {20, 4}, {200, 6}, {20, 8}, {200, 10}});
    auto& s = f.state();
    ASSERT_TRUE(extractEdges(s, 10 * 1 * 20));
    const EdgeTable& e = s.edges;
    ASSERT_EQ(e.count, 4);
    const float expected[] = {9.5f, 13.5f, 19.5f, 27.5f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(e.position[k], expected[k]);
    EXPECT_TRUE(e.firstEdgeFalling);
    EXPECT_EQ(strongEntries(e), 4);
}

TEST(EdgeExtraction, FewerThanFourStrongEdgesFail) {
    ProfileFixture f;
    f.setProfile({{200, 10}, {20, 4}, {200, 10}});
    EXPECT_FALSE(extractEdges(f.state(), 200));
    // A weak dip does not count.
    f.setProfile({{200, 10}, {20, 4}, {200, 6}, {170, 4}, {200, 10}});
    EXPECT_FALSE(extractEdges(f.state(), 200));
}

TEST(EdgeExtraction, SamePolarityNeighboursMergeIntoTheStronger) {
    ProfileFixture f;
    // 200 -> 120 (fall 80), a ripple of 5 grey levels, 125 -> 20 (fall 105),
    // then bars: the two falls have no placeable rising edge between them.
    f.setProfile({{200, 10}, {120, 5}, {125, 5}, {20, 5}, {200, 5}, {20, 5}, {200, 5}, {20, 5}, {200, 10}});
    auto& s = f.state();
    ASSERT_TRUE(extractEdges(s, 10 * 1 * 20));
    const EdgeTable& e = s.edges;
    ASSERT_EQ(e.strongList[0], 2);  // the second fall stays
    EXPECT_EQ(e.strength[2], (80 + 105) * 5);
    EXPECT_EQ(e.strength[0], 0);
    EXPECT_FALSE(e.strong[0]);
}

TEST(EdgeExtraction, WeakEdgesWaitOnTheStackStrongestOnTop) {
    ProfileFixture f;
    f.setProfile({{200, 10}, {20, 5}, {200, 5}, {150, 5}, {200, 5}, {170, 5}, {200, 5}, {20, 5}, {200, 10}});
    auto& s = f.state();
    ASSERT_TRUE(extractEdges(s, 10 * 1 * 40));  // strong above 80 grey levels
    const EdgeTable& e = s.edges;
    ASSERT_EQ(e.weakCount, 4);
    EXPECT_EQ(e.strength[e.weakStack[e.weakCount - 1]], 50 * 5);
    EXPECT_EQ(e.strength[e.weakStack[0]], 30 * 5);
    for (int r = 0; r < e.weakCount; ++r) EXPECT_EQ(e.weakRank[e.weakStack[r]], r);
}

TEST(EdgeExtraction, ReportedSymbolsYieldNoEdges) {
    ProfileFixture f;
    std::vector<GreyRun> runs{{200, 20}};
    for (int k = 0; k < 10; ++k) runs.insert(runs.end(), {{20, 4}, {200, 4}});
    runs.push_back({200, 20});
    f.setProfile(runs);
    auto& s = f.state();
    ASSERT_TRUE(extractEdges(s, 200));
    EXPECT_EQ(s.edges.count, 20);
    // Mark the cells of columns 36..59.
    markCoverage(s, Quad{{{36, 0}, {60, 0}, {60, 15}, {36, 15}}});
    extractEdges(s, 200);
    // The marked stretch reads as one flat level: edges only at its ends.
    for (int k = 0; k < s.edges.count; ++k) {
        if (s.edges.position[k] < 0) continue;
        EXPECT_TRUE(s.edges.position[k] < 37 || s.edges.position[k] > 58) << s.edges.position[k];
    }
}

TEST(ScanWindows, OnlyBarLikeWindowsWithContrastAreUsed) {
    ProfileFixture f(400, 16);
    auto& s = f.state();
    unsigned char* row = s.rows[8];
    for (int x = 0; x < 400; ++x) row[x] = 200;
    for (int x = 0; x < 100; ++x) row[x] = (x / 4) % 2 ? 20 : 200;           // bars
    for (int x = 100; x < 200; ++x) row[x] = (x / 4) % 2 ? 190 : 200;        // contrast too low
    for (int x = 300; x < 306; ++x) row[x] = 20;                             // one dark blob
    ASSERT_EQ(scanWindows(s, 8, 0, 399, 100, true), 4);
    EXPECT_GT(s.windows.activity[0], 0);
    EXPECT_GE(s.windows.contrast[0], 5);
    EXPECT_EQ(s.windows.activity[1], 0);
    EXPECT_EQ(s.windows.activity[2], 0);
    EXPECT_EQ(s.windows.activity[3], 0);
}

TEST(ScanWindows, ActivitySumsTheSwingsThatReversalsComplete) {
    ProfileFixture f(400, 16);
    auto& s = f.state();
    unsigned char* row = s.rows[8];
    // Random grey values held for one to three pixels.
    unsigned seed = 12345;
    for (int x = 0; x < 400;) {
        seed = seed * 1103515245u + 12345u;
        const int hold = 1 + static_cast<int>((seed >> 8) % 3);
        for (int k = 0; k < hold && x < 400; ++k) row[x++] = static_cast<unsigned char>(seed >> 16);
    }
    for (int length : {17, 40, 100, 333}) {
        ASSERT_EQ(scanWindows(s, 8, 10, 10 + length - 1, length, true), 1);
        int lastSign = 0, reversals = 0, travelled = 0, completed = 0;
        for (int x = 11; x < 10 + length; ++x) {
            const int step = row[x] - row[x - 1];
            const int sign = (step > 0) - (step < 0);
            if (sign != 0 && lastSign != 0 && sign != lastSign) ++reversals, completed = travelled;
            travelled += std::abs(step);
            if (sign != 0) lastSign = sign;
        }
        EXPECT_EQ(s.windows.extrema[0], reversals) << length;
        EXPECT_EQ(s.windows.activity[0], reversals >= 3 ? completed : 0) << length;
    }
}

TEST(RunSegmentation, TheFirstRunEndsAtTheSteepestStepBeforeTheRangeExceedsTheHysteresis) {
    ProfileFixture f(200, 16);
    auto& s = f.state();
    unsigned char* row = s.rows[8];
    // Light background with two equal dips that fall by 10 (the first at 37)
    // and recover in steps of 5, then a gentle ramp down by 5 a pixel into a
    // dark bar and back up.
    for (int x = 0; x < 200; ++x) row[x] = 200;
    row[37] = row[45] = 190;
    row[38] = row[46] = 195;
    for (int x = 70; x < 200; ++x) row[x] = static_cast<unsigned char>(std::max(200 - 5 * (x - 69), 20));
    for (int x = 150; x < 200; ++x) row[x] = 200;
    ASSERT_GE(segmentRuns(s, s.runs[0], 0, 199, 8, 30, true), 3);
    EXPECT_FALSE(s.runs[0].dark[0]);
    EXPECT_EQ(s.runs[0].length[0], 37);
    EXPECT_EQ(s.runs[0].start[1], 37);
}

TEST(BarDirection, UprightBarsGiveAFullRow) {
    ProfileFixture f(200, 60);
    auto& s = f.state();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) s.rows[y][x] = (x >= 40 && x < 160 && (x / 6) % 2) ? 20 : 210;
    const BarDirection d = estimateBarDirection(s, 20, 180, 30, true, 50);
    ASSERT_TRUE(d.found);
    EXPECT_FALSE(s.narrowElements);
    EXPECT_DOUBLE_EQ(d.vy, 0.0);
    ASSERT_TRUE(layScanLine(s, d.point, d.vx, d.vy));
    EXPECT_EQ(s.scanStart.y, 30);
    EXPECT_EQ(s.scanEnd.y, 30);
    EXPECT_EQ(std::abs(s.scanEnd.x - s.scanStart.x), 199);
}

TEST(BarDirection, RipplesNearTheWindowContrastDoNotSteerIt) {
    ProfileFixture f(200, 60);
    auto& s = f.state();
    // Slanted ripples of 8 grey levels, then a few upright bars at the end
    // of a window whose contrast is near the noise level.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            s.rows[y][x] = x < 150 ? static_cast<unsigned char>(200 + 8 * (((x + y / 2) / 6) % 2))
                                   : ((x / 6) % 2 ? 20 : 210);
    const BarDirection d = estimateBarDirection(s, 20, 180, 30, true, 5);
    ASSERT_TRUE(d.found);
    EXPECT_DOUBLE_EQ(d.vy, 0.0);
    EXPECT_GE(d.point.x, 144);
}

TEST(BarDirection, SlantedNarrowBarsAreFoundFromGradients) {
    ProfileFixture f(200, 100);
    auto& s = f.state();
    // Two-pixel bars slanted by one pixel in four rows.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) s.rows[y][x] = ((x + y / 4) / 2) % 2 ? 20 : 210;
    const BarDirection d = estimateBarDirection(s, 20, 180, 50, true, 50);
    ASSERT_TRUE(d.found);
    EXPECT_TRUE(s.narrowElements);
    EXPECT_GT(std::abs(d.vx), 3 * std::abs(d.vy));
}

TEST(LayScanLine, NearlyAxisAlignedDirectionsTakeTheWholeColumnOrRow) {
    ProfileFixture f(300, 200);
    auto& s = f.state();
    ASSERT_TRUE(layScanLine(s, {50, 60}, 0.89, 0.2));
    EXPECT_EQ(s.scanStart.x, 50);
    EXPECT_EQ(s.scanEnd.x, 50);
    EXPECT_EQ(std::abs(s.scanEnd.y - s.scanStart.y), 199);
    ASSERT_TRUE(layScanLine(s, {50, 60}, 5.0, 0.89));
    EXPECT_EQ(s.scanStart.y, 60);
    EXPECT_EQ(std::abs(s.scanEnd.x - s.scanStart.x), 299);
    // A diagonal through (50, 60) ends on two borders.
    ASSERT_TRUE(layScanLine(s, {50, 60}, 1.0, 1.0));
    EXPECT_EQ(s.scanStart.x - s.scanStart.y, -10);
    EXPECT_EQ(s.scanEnd.x - s.scanEnd.y, -10);
    EXPECT_TRUE(s.scanStart.x == 0 || s.scanStart.y == 0);
    EXPECT_TRUE(s.scanEnd.y == 199 || s.scanEnd.x == 299);
}

TEST(ProfileSampling, SamplersKeepTheCommonScale) {
    ProfileFixture f(300, 300);
    auto& s = f.state();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) s.rows[y][x] = 100;
    // Axis sampler along a row; diagonal sampler (a 4-connected path) along
    // the diagonal: both give grey x 5 x L away from the border.
    s.scanStart = {0, 40};
    s.scanEnd = {299, 40};
    ASSERT_EQ(sampleProfile(s), 300);
    EXPECT_EQ(s.profile.value[150], 100 * 5 * 299);
    s.scanStart = {0, 0};
    s.scanEnd = {299, 299};
    ASSERT_EQ(sampleProfile(s), 599);
    EXPECT_EQ(s.profile.value[300], 100 * 5 * 299);
    EXPECT_TRUE(s.profile.startsOnBorder);
    // A segment extended by up to twice `before` and `after` pixels.
    ASSERT_GT(sampleBetween(s, {100, 50}, {200, 50}, 10, 1 << 30), 0);
    EXPECT_EQ(s.profile.x[0], 80);
    EXPECT_EQ(s.profile.x[s.profile.count - 1], 299);
}

TEST(ProfileSampling, LinesNearARowSampleEachColumnOnce) {
    ProfileFixture f(300, 60);
    auto& s = f.state();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) s.rows[y][x] = static_cast<unsigned char>((x * 7 + y * 31) % 251);
    // Both directions, along a row and rising or falling by a few rows.
    const std::pair<Point, Point> lines[] = {
        {{3, 20}, {290, 20}}, {{290, 20}, {3, 20}}, {{0, 10}, {299, 17}}, {{299, 40}, {5, 31}}, {{17, 5}, {40, 7}}};
    for (const auto& [a, b] : lines) {
        s.scanStart = a;
        s.scanEnd = b;
        const int length = std::abs(b.x - a.x);
        ASSERT_EQ(sampleProfile(s), length + 1);
        const Profile& p = s.profile;
        EXPECT_EQ(p.x[0], a.x);
        EXPECT_EQ(p.y[0], a.y);
        EXPECT_EQ(p.x[length], b.x);
        EXPECT_EQ(p.y[length], b.y);
        for (int k = 0; k <= length; ++k) {
            ASSERT_EQ(p.value[k], s.rows[p.y[k]][p.x[k]] * 5 * length) << k;
            if (k == 0) continue;
            ASSERT_EQ(p.x[k] - p.x[k - 1], b.x > a.x ? 1 : -1) << k;
            ASSERT_LE(std::abs(p.y[k] - p.y[k - 1]), 1) << k;
            ASSERT_LE(std::abs(p.y[k] - a.y), std::abs(b.y - a.y)) << k;
        }
    }
}

}  // namespace
