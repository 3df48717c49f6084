// Segment selection, weak-edge admission, the quiet-zone test and the
// extent test, on hand-made profiles of a Code 128 symbol.
#include <gtest/gtest.h>

#include <string>

#include "linear/scan/dispatch.h"
#include "linear/scan/profile_fixture.h"
#include "linear/scan/scan_line.h"
#include "linear/symbologies/code128_patterns.h"

namespace {

using namespace symdec::linear;
using lineartest::ProfileFixture;
using lineartest::GreyRun;

constexpr int kModule = 4;       // samples per module
constexpr int kContrast = 20;    // strong edges: swings above 40 grey levels

// Element widths in modules of a Code 128 symbol in code set B.
std::vector<float> code128Modules(const std::string& text) {
    std::vector<int> values{104};
    int sum = 104;
    for (size_t k = 0; k < text.size(); ++k) {
        values.push_back(text[k] - 32);
        sum += static_cast<int>(k + 1) * (text[k] - 32);
    }
    values.push_back(sum % 103);
    values.push_back(106);
    std::vector<float> modules;
    for (int v : values)
        for (int k = 0; k < 6; ++k) modules.push_back(kCode128Widths[v][k]);
    modules.push_back(2);
    return modules;
}

std::vector<GreyRun> symbolRuns(int leftZone, int rightZone = 30 * kModule) {
    auto runs = lineartest::barRuns(code128Modules("Hello"), kModule, rightZone);
    runs.front().samples = leftZone;
    return runs;
}

DispatchResult dispatch(ProfileFixture& f) {
    auto& s = f.state();
    setSplitRatios(s);
    resetSegmentBounds(s);
    const int threshold = 10 * s.profile.length * kContrast;
    if (!extractEdges(s, threshold)) return {};
    return dispatchSegment(s, threshold);
}

TEST(Dispatch, DecodesAndBracketsTheSymbolWithItsQuietZones) {
    ProfileFixture f;
    f.setProfile(symbolRuns(30 * kModule));
    const DispatchResult r = dispatch(f);
    auto& s = f.state();
    ASSERT_EQ(r.value, 1);
    EXPECT_EQ(std::string(s.segment.decodedData), "Hello");
    EXPECT_TRUE(r.quietZoneOk);
    EXPECT_TRUE(s.firstElementDark);
    // Left limit, the 50 edges of the 49 elements, right limit; the default
    // set asks for 17 narrow widths of quiet zone.
    ASSERT_EQ(s.symbolEdgeCount, 52);
    EXPECT_FLOAT_EQ(s.edgePositions[1], 119.5f);
    EXPECT_FLOAT_EQ(s.edgePositions[0], 119.5f - 17 * kModule);
    EXPECT_FLOAT_EQ(s.edgePositions[51], s.edgePositions[50] + 17 * kModule);
}

TEST(Dispatch, AQuietZoneCutByTheImageBorderIsMissing) {
    ProfileFixture f;
    f.setProfile(symbolRuns(10 * kModule));  // the profile starts on the border
    const DispatchResult r = dispatch(f);
    ASSERT_EQ(r.value, 1);
    EXPECT_FALSE(r.quietZoneOk);
    // Away from the border nothing limits the zone.
    f.setProfile(symbolRuns(10 * kModule), 1, 100);
    EXPECT_TRUE(dispatch(f).quietZoneOk);
}

TEST(Dispatch, TheQuietZoneRatioOptionAppliesToTheDefaultSet) {
    ProfileFixture f;
    f.setProfile(symbolRuns(13 * kModule));
    EXPECT_FALSE(dispatch(f).quietZoneOk);
    f.state().options.quietZoneRatio = 12;
    EXPECT_TRUE(dispatch(f).quietZoneOk);
}

TEST(Dispatch, OnlyStrongEdgesCancelAQuietZone) {
    ProfileFixture f;
    auto runs = symbolRuns(12 * kModule);
    runs.insert(runs.begin(), {{200, 60}, {170, 8}});  // a faint mark 12 modules before
    f.setProfile(runs);
    EXPECT_TRUE(dispatch(f).quietZoneOk);
    runs[1].grey = 20;  // a dark one
    f.setProfile(runs);
    const DispatchResult r = dispatch(f);
    EXPECT_EQ(r.value, 1);
    EXPECT_FALSE(r.quietZoneOk);
}

TEST(Dispatch, WeakEdgesAreAdmittedWhenNothingDecodes) {
    ProfileFixture f;
    auto runs = symbolRuns(30 * kModule);
    runs[9].grey = 150;  // a faint bar: its edges swing 50 grey levels, below the strong 40 x 2
    f.setProfile(runs);
    auto& s = f.state();
    setSplitRatios(s);
    const int threshold = 10 * 1 * 30;
    ASSERT_TRUE(extractEdges(s, threshold));
    EXPECT_EQ(s.edges.weakCount, 2);
    const DispatchResult r = dispatchSegment(s, threshold);
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(std::string(s.segment.decodedData), "Hello");
}

TEST(Dispatch, ExtentTestRejectsAReadThatAddsNothing) {
    ProfileFixture f;
    f.setProfile(symbolRuns(30 * kModule));
    auto& s = f.state();
    s.extentTestArmed = true;
    setSplitRatios(s);
    resetSegmentBounds(s);
    const int threshold = 10 * 1 * kContrast;
    ASSERT_TRUE(extractEdges(s, threshold));
    EXPECT_EQ(dispatchSegment(s, threshold).value, 1);
    ASSERT_TRUE(extractEdges(s, threshold));
    EXPECT_EQ(dispatchSegment(s, threshold).value, kRejectedByExtent);
}

TEST(Dispatch, ShortSegmentsAreNotDecoded) {
    ProfileFixture f;
    f.setProfile(lineartest::barRuns({1, 1, 1, 1}, kModule, 40));
    EXPECT_EQ(dispatch(f).value, -1);
}

}  // namespace
