/*
 * Grades a scan-line read from the profile. measureProfile must run first, after a decode has
 * filled edgePositions, symbolEdgeCount and firstElementDark; it finds Rmin, Rmax and each
 * element's extremes from the profile samples and the extremum list. recordMeasurement turns these
 * into a measurement record in percent. gradeRead then rounds that record and grades it, with the
 * scan grade as the lowest grade. averageGrades combines the graded reads of one result.
 */
#include "linear/scan/grading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace symdec::linear {
namespace {

// Profile values divided by L lie in 0..1275 (grey x 5), and 1275 x 20 / 255 gives 100 percent.
constexpr float kPercent = 20.0f / 255.0f;  // reflectance unit (0..1275) to percent

// Two decimals as an integer count of hundredths (x 100, + 0.5, truncated).
int hundredths(float value) { return static_cast<int>(value * 100.0f + 0.5f); }
// Example: 0.706 gives 70.6 + 0.5, truncated to 71, so 0.71.
float roundTwoDecimals(float value) { return hundredths(value) / 100.0f; }

// Grade by descending thresholds in hundredths: thresholds[0] gives 4.
float gradeAtLeast(int value, const int (&thresholds)[4]) {
    // Example: a contrast of 56% is 5600 hundredths; it fails 7000, meets 5500 and grades 3.
    for (int g = 0; g < 4; ++g)
        if (value >= thresholds[g]) return static_cast<float>(4 - g);
    return 0.0f;
}

// Example: defects of 0.22 are 22 hundredths; they exceed 15 and 20, meet 25 and grade 2.
float gradeAtMost(int value, const int (&thresholds)[4]) {
    for (int g = 0; g < 4; ++g)
        if (value <= thresholds[g]) return static_cast<float>(4 - g);
    return 0.0f;
}

}  // namespace

void measureProfile(LinearDecoderState& s) {
    const Profile& p = s.profile;
    // Kept at least 1 so the divisions below never divide by zero.
    const int length = std::max(p.length, 1);
    const int count = s.symbolEdgeCount;
    s.extremeCount = 0;
    // With no samples or fewer than two edges there is no element, so extremeCount stays 0.
    if (p.count < 1 || count < 2) {
        s.gradingMin = s.gradingMax = 0;
        return;
    }
    auto sampleAt = [&](float position) {
        return std::clamp(static_cast<int>(std::lround(position)), 0, p.count - 1);
    };
    const int first = sampleAt(s.edgePositions[0]), last = sampleAt(s.edgePositions[count - 1]);
    int low = p.value[first], high = p.value[first];
    // Covers the samples from the left zone limit up to, but not including, the right one.
    for (int k = first; k < last; ++k) {
        low = std::min(low, p.value[k]);
        high = std::max(high, p.value[k]);
    }
    s.gradingMin = low / length;
    s.gradingMax = high / length;

    // Kept across elements and only moved forward, so elements are read left to right.
    int e = 0;  // extremum list cursor
    for (int k = 0; k + 1 < count; ++k) {
        const int from = sampleAt(s.edgePositions[k]), to = sampleAt(s.edgePositions[k + 1]);
        while (e < p.extremumCount && p.extremumIndex[e] < from) ++e;
        int lowest = 0, highest = 0;
        bool any = false;
        for (int j = e; j < p.extremumCount && p.extremumIndex[j] < to; ++j) {
            const int v = p.extremumValue[j];
            lowest = any ? std::min(lowest, v) : v;
            highest = any ? std::max(highest, v) : v;
            any = true;
        }
        // An element without an extremum is skipped, unless it is a quiet zone. Skipping can make
        // extremeCount smaller than count - 1 and shifts the later entries.
        if (!any) {
            if (k == 0) lowest = highest = p.value[from];
            else if (k + 2 == count) lowest = highest = p.value[std::max(to - 1, 0)];
            else continue;
        }
        // Element 0 is the left quiet zone, so odd elements are dark exactly when the symbol
        // starts dark.
        const bool dark = ((k & 1) == 1) == s.firstElementDark;
        s.characteristic[s.extremeCount] = (dark ? lowest : highest) / length;
        s.opposite[s.extremeCount] = (dark ? highest : lowest) / length;
        ++s.extremeCount;
    }
}

void recordMeasurement(const LinearDecoderState& s, float* m, float grade, float decodability) {
    std::fill(m, m + kMeasurementValues, 0.0f);
    m[kDecodeInput] = grade;
    if (grade < 0) {
        m[kDecodeInput] = -1.0f;
        return;
    }
    const int n = s.extremeCount;
    const int* e = s.characteristic;
    // The pair of the left quiet zone and the first bar does not count.
    int edgeContrast = 0, darker = 0, lighter = 0;
    // Starts at pair 1, 2 and keeps the lowest contrast with its darker and lighter value; fewer
    // than three extremes leave all three at 0.
    if (n >= 3) {
        edgeContrast = -1;
        for (int k = 1; k + 1 < n; ++k) {
            const int contrast = std::abs(e[k + 1] - e[k]);
            if (edgeContrast < 0 || contrast < edgeContrast) {
                edgeContrast = contrast;
                darker = std::min(e[k], e[k + 1]);
                lighter = std::max(e[k], e[k + 1]);
            }
        }
    }
    int nonUniformity = 0;
    for (int k = 1; k < n; ++k)
        nonUniformity = std::max(nonUniformity, std::abs(e[k] - s.opposite[k]));
    const int rMin = s.gradingMin, rMax = s.gradingMax;
    // Kept at least 1 so modulation and defects stay finite when Rmin equals Rmax.
    const float span = static_cast<float>(std::max(rMax - rMin, 1));
    m[kSymbolContrast] = (rMax - rMin) * kPercent;
    m[kMinReflectance] = rMin * kPercent;
    m[kMaxReflectance] = rMax * kPercent;
    m[kGlobalThreshold] = (rMin + rMax) / 2.0f * kPercent;
    m[kMinEdgeContrast] = edgeContrast * kPercent;
    m[kModulation] = edgeContrast / span;
    m[kDefects] = nonUniformity / span;
    m[kDecodability] = decodability;
    m[kEcMinDark] = darker * kPercent;
    m[kEcMinLight] = lighter * kPercent;
    m[kMaxElementNonUniformity] = nonUniformity * kPercent;
}

void gradeRead(float* m, float* g) {
    if (m[kDecodeInput] < 0) return;
    for (int k = 1; k < kMeasurementValues; ++k) m[k] = roundTwoDecimals(m[k]);
    std::fill(g, g + kGradeValues, 0.0f);
    g[kDecodeGrade] = m[kDecodeInput];
    g[kContrastGrade] = gradeAtLeast(hundredths(m[kSymbolContrast]), {7000, 5500, 4000, 2000});
    // Passes when Rmin is at most half of Rmax, e.g. 20% against 45%: 2000 x 2 <= 4500.
    g[kMinReflectanceGrade] =
        hundredths(m[kMinReflectance]) * 2 <= hundredths(m[kMaxReflectance]) ? 4.0f : 0.0f;
    g[3] = g[4] = 4.0f;
    g[kMinEdgeContrastGrade] = hundredths(m[kMinEdgeContrast]) >= 1500 ? 4.0f : 0.0f;
    g[kModulationGrade] = gradeAtLeast(hundredths(m[kModulation]), {70, 60, 50, 40});
    g[kDefectsGrade] = gradeAtMost(hundredths(m[kDefects]), {15, 20, 25, 30});
    g[kDecodabilityGrade] = gradeAtLeast(hundredths(m[kDecodability]), {62, 50, 37, 25});
    // The scan grade is the lowest of the decode grade and grades 1 to 8.
    float scan = g[kDecodeGrade];
    for (int k = 1; k < kScanGrade; ++k) scan = std::min(scan, g[k]);
    g[kScanGrade] = scan;
}

void averageGrades(ResultRecord& result) {
    float sum[kGradeValues] = {};
    int reads = 0;
    for (const ReadSlot& slot : result.reads) {
        // Reads whose decode input is 0 or -1 are skipped; the negated comparison also skips NaN.
        if (!(slot.measurement[kDecodeInput] > 0)) continue;
        for (int k = 0; k < kGradeValues; ++k) sum[k] += slot.grades[k];
        ++reads;
    }
    if (reads == 0) return;
    for (int k = 0; k < kGradeValues; ++k) result.averageGrades[k] = sum[k] / reads;
}

}  // namespace symdec::linear
