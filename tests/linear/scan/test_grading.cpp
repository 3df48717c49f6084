// Scan reflectance profile grading on hand-made profiles and records.
#include <gtest/gtest.h>

#include "linear/scan/grading.h"
#include "linear/scan/profile_fixture.h"
#include "linear/scan/scan_line.h"

namespace {

using namespace symdec::linear;
using lineartest::ProfileFixture;

// Quiet zone 200, bar 20, space 200, bar 20 with a bump to 60, space 150,
// bar 20, quiet zone 200 (grey levels; one sample per pixel, L = 1).
void setGradedProfile(ProfileFixture& f) {
    // Starting at column 100 keeps both ends of the profile off the image border.
    f.setProfile({{200, 20}, {20, 4}, {200, 4}, {20, 2}, {60, 1}, {20, 2}, {150, 4}, {20, 4}, {200, 20}},
                 1, 100);
    auto& s = f.state();
    extractEdges(s, 10 * 1 * 50);  // fills the extremum list
    // The six inner positions are the run boundaries: 19.5 lies between samples 19 and 20, then
    // 23.5, 27.5, 32.5, 36.5 and 40.5. The outer positions 4.5 and 56.5 sit 15 samples into the
    // quiet zones and act as the symbol limits.
    const float edges[] = {4.5f, 19.5f, 23.5f, 27.5f, 32.5f, 36.5f, 40.5f, 56.5f};
    std::copy(std::begin(edges), std::end(edges), s.edgePositions);
    s.symbolEdgeCount = 8;
    // The first element after the left limit is the bar of grey 20.
    s.firstElementDark = true;
}

TEST(Grading, MeasuresAndGradesAHandMadeProfile) {
    ProfileFixture f;
    setGradedProfile(f);
    auto& s = f.state();
    measureProfile(s);
    float m[kMeasurementValues], g[kGradeValues];
    recordMeasurement(s, m, 4.0f, 0.8f);
    gradeRead(m, g);
    // Reflectances in percent of 255: 200 -> 78.43, 20 -> 7.84.
    EXPECT_FLOAT_EQ(m[kMaxReflectance], 78.43f);
    EXPECT_FLOAT_EQ(m[kMinReflectance], 7.84f);
    // Contrast is 78.43 - 7.84 = 70.59, and the global threshold is their midpoint, (78.43 + 7.84)
    // / 2 = 43.135, which rounds to 43.14.
    EXPECT_FLOAT_EQ(m[kSymbolContrast], 70.59f);
    EXPECT_FLOAT_EQ(m[kGlobalThreshold], 43.14f);
    // The weakest edge pair: space 150 against bar 20.
    EXPECT_FLOAT_EQ(m[kMinEdgeContrast], 50.98f);
    EXPECT_FLOAT_EQ(m[kEcMinDark], 7.84f);
    // The lightest space bounding the weakest edge has grey 150, which is 58.82 percent of 255.
    EXPECT_FLOAT_EQ(m[kEcMinLight], 58.82f);
    EXPECT_FLOAT_EQ(m[kModulation], 0.72f);  // 130 / 180
    EXPECT_FLOAT_EQ(m[kDefects], 0.22f);     // the bump, 40 / 180
    EXPECT_FLOAT_EQ(m[kDecodability], 0.8f);
    EXPECT_EQ(g[kDecodeGrade], 4.0f);
    EXPECT_EQ(g[kContrastGrade], 4.0f);
    EXPECT_EQ(g[kMinReflectanceGrade], 4.0f);
    EXPECT_EQ(g[kMinEdgeContrastGrade], 4.0f);
    EXPECT_EQ(g[kModulationGrade], 4.0f);
    EXPECT_EQ(g[kDefectsGrade], 2.0f);
    EXPECT_EQ(g[kDecodabilityGrade], 4.0f);
    // Here the scan grade equals the lowest single grade, the defects grade of 2.
    EXPECT_EQ(g[kScanGrade], 2.0f);
}

TEST(Grading, AFlatProfileDividesByOne) {
    ProfileFixture f;
    f.setProfile({{120, 60}}, 1, 100);
    auto& s = f.state();
    // A single flat run with no extrema is expected to give zero contrast, modulation and defects.
    s.profile.extremumCount = 0;
    const float edges[] = {0.0f, 20.0f, 40.0f, 59.0f};
    std::copy(std::begin(edges), std::end(edges), s.edgePositions);
    s.symbolEdgeCount = 4;
    measureProfile(s);
    float m[kMeasurementValues];
    recordMeasurement(s, m, 4.0f, 1.0f);
    EXPECT_EQ(m[kSymbolContrast], 0.0f);
    EXPECT_EQ(m[kModulation], 0.0f);
    EXPECT_EQ(m[kDefects], 0.0f);
}

TEST(Grading, GradesTheRoundedValues) {
    struct Case {
        int slot;
        float value;
        int gradeSlot;
        float grade;
    };
    const Case cases[] = {
        {kMinEdgeContrast, 15.0f, kMinEdgeContrastGrade, 4},
        {kMinEdgeContrast, 14.99f, kMinEdgeContrastGrade, 0},
        {kMinEdgeContrast, 14.996f, kMinEdgeContrastGrade, 4},  // rounds to 15.00
        {kDefects, 0.155f, kDefectsGrade, 3},                   // rounds to 0.16
        {kDefects, 0.15f, kDefectsGrade, 4},
        {kDefects, 0.31f, kDefectsGrade, 0},
        {kModulation, 0.5f, kModulationGrade, 2},
        {kModulation, 0.39f, kModulationGrade, 0},
        {kSymbolContrast, 55.0f, kContrastGrade, 3},
        {kSymbolContrast, 19.99f, kContrastGrade, 0},
        {kDecodability, -1.0f, kDecodabilityGrade, 0},
        {kDecodability, 0.37f, kDecodabilityGrade, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from this baseline and overwrites one slot. It then checks that slot's
        // grade and the grades at indices 3 and 4, which stay 4 in every case.
        float m[kMeasurementValues] = {4, 80, 5, 85, 45, 30, 0.8f, 0.1f, 0.9f};
        float g[kGradeValues];
        m[c.slot] = c.value;
        gradeRead(m, g);
        EXPECT_EQ(g[c.gradeSlot], c.grade) << c.slot << " " << c.value;
        EXPECT_EQ(g[3], 4.0f);
        EXPECT_EQ(g[4], 4.0f);
    }
    // Rmin above half of Rmax fails.
    float m[kMeasurementValues] = {4, 40, 50, 90, 70, 30, 0.8f, 0.1f, 0.9f};
    float g[kGradeValues];
    // The failing minimum-reflectance grade pulls the scan grade down to 0.
    gradeRead(m, g);
    EXPECT_EQ(g[kMinReflectanceGrade], 0.0f);
    EXPECT_EQ(g[kScanGrade], 0.0f);
}

TEST(Grading, AveragesOnlyTheDecodedReads) {
    ResultRecord r;
    // Only reads whose decode input is set to 4 are averaged. Reads 1, 4, 7 and 9 carry grades 1,
    // 4, 2 and 4, which average to 2.75; reads left at 0 or -1 are not counted.
    for (int k = 0; k < kReadSlots; ++k) r.reads[k].measurement[kDecodeInput] = k < 6 ? 0.0f : -1.0f;
    for (int k : {1, 4, 7, 9}) {
        r.reads[k].measurement[kDecodeInput] = 4.0f;
        for (int j = 0; j < kGradeValues; ++j) r.reads[k].grades[j] = static_cast<float>(k % 5);
    }
    averageGrades(r);
    for (int j = 0; j < kGradeValues; ++j) EXPECT_FLOAT_EQ(r.averageGrades[j], (1 + 4 + 2 + 4) / 4.0f);
    // No decoded read leaves the averages alone.
    ResultRecord none;
    none.averageGrades[0] = 3.0f;
    averageGrades(none);
    EXPECT_EQ(none.averageGrades[0], 3.0f);
}

}  // namespace
