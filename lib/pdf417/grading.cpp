/*
 * Turns the measurements gathered in a GradingState into a quality block of values and 0 to 4
 * grades. The Note methods keep running minima and maxima while lines are scanned and codewords
 * read, and ResetSymbol clears the per-candidate part between candidates. FillQualityBlock sets
 * every value to -1, lets Measured fill what was measured, and takes the overall grade as the
 * lowest grade that was set.
 */
#include "pdf417/grading.h"

#include <algorithm>
#include <cmath>

namespace symdec::pdf417 {
namespace {

// Hundredths of a percent, rounded half away from zero.
long Hundredths(float percent) { return std::lround(static_cast<double>(percent) * 100.0); }

// The grade of a value against falling thresholds (percent) for 4, 3, 2, 1.
float GradeAtLeast(float percent, const float (&thresholds)[4]) {
    for (int i = 0; i < 4; ++i) {
        // Comparing whole hundredths keeps float noise from crossing a threshold: 69.996 rounds to
        // 7000 and meets 70. The first threshold met decides: a contrast of 56 against 70, 55, 40,
        // 20 fails 70, meets 55 at i = 1 and grades 3; below the last threshold the grade is 0.
        if (Hundredths(percent) >= std::lround(thresholds[i] * 100)) return static_cast<float>(4 - i);
    }
    return 0;
}

float GradeAtMost(float percent, const float (&thresholds)[4]) {
    for (int i = 0; i < 4; ++i) {
        // Here the thresholds rise, so 22 percent defects fails 15 and 20, passes 25 at i = 2 and
        // grades 2.
        if (Hundredths(percent) <= std::lround(thresholds[i] * 100)) return static_cast<float>(4 - i);
    }
    return 0;
}

float UnusedErrorCorrection(const GradingState& g) {
    if (g.corrected < 0 || g.capacity <= 0) return -1;
    const int c = g.capacity, k = g.corrected, s = g.erasures;
    // Each error (k - s) uses two check words and each erasure one. Example: c = 8, k = 3, s = 1
    // gives (8 - 4 - 1) / 8 = 0.375.
    const float value = static_cast<float>(c - 2 * (k - s) - s) / static_cast<float>(c);
    return (value < 0 || k < s) ? 0 : value;
}

void Measured(const GradingState& g, Pdf417QualityBlock& b) {
    int darkest = 0, lightest = 0;
    if (g.Extremes(darkest, lightest)) {
        // Grey levels divided by 2.55 give percent reflectance, so 255 is 100.
        b.minReflectance = static_cast<float>(darkest) / 2.55f;
        b.maxReflectance = std::min(static_cast<float>(lightest) / 2.55f, 100.0f);
        b.symbolContrast = b.maxReflectance - b.minReflectance;
        b.globalThreshold = (b.minReflectance + b.maxReflectance) / 2;
    }
    const bool contrast = b.symbolContrast > 0;
    if (g.defect >= 0 && contrast) b.defects = g.defect / b.symbolContrast;
    if (g.edgeContrast >= 0) {
        b.minEdgeContrast = g.edgeContrast;
        if (contrast) b.modulation = std::min(g.edgeContrast / b.symbolContrast, 1.0f);
    }
    if (g.decodability >= 0) b.decodability = std::min(g.decodability, 1.0f);

    static constexpr float kContrast[4] = {70, 55, 40, 20};
    static constexpr float kModulation[4] = {70, 60, 50, 40};
    static constexpr float kDefects[4] = {15, 20, 25, 30};
    static constexpr float kDecodability[4] = {62, 50, 37, 25};
    // A value still -1 was not measured; its grade stays -1 and is left out of the overall grade.
    if (b.symbolContrast >= 0) b.symbolContrastGrade = GradeAtLeast(b.symbolContrast, kContrast);
    if (b.minReflectance >= 0 && b.maxReflectance >= 0) {
        // Grade 4 when the smallest reflectance is at most half the largest, otherwise 0.
        b.minReflectanceGrade = Hundredths(2 * b.minReflectance) <= Hundredths(b.maxReflectance) ? 4.0f : 0.0f;
    }
    if (b.minEdgeContrast >= 0) b.edgeContrastGrade = Hundredths(b.minEdgeContrast) >= 1500 ? 4.0f : 0.0f;
    if (b.modulation >= 0) b.modulationGrade = GradeAtLeast(100 * b.modulation, kModulation);
    if (b.defects >= 0) b.defectsGrade = GradeAtMost(100 * b.defects, kDefects);
    if (b.decodability >= 0) b.decodabilityGrade = GradeAtLeast(100 * b.decodability, kDecodability);
}

}  // namespace

void GradingState::ResetSymbol() {
    // Only the per-symbol measurements are cleared; the scan extremes of the whole decode remain.
    symbolDarkest = -1;
    symbolLightest = -1;
    edgeContrast = -1;
    defect = -1;
    decodability = -1;
    corrected = -1;
    erasures = 0;
    capacity = 0;
    decoded = false;
}

bool GradingState::Extremes(int& darkest, int& lightest) const {
    darkest = symbolDarkest >= 0 ? symbolDarkest : scanDarkest;
    lightest = symbolLightest >= 0 ? symbolLightest : scanLightest;
    return darkest >= 0 && lightest >= 0;
}

void GradingState::NoteScanSample(int value) {
    if (scanDarkest < 0 || value < scanDarkest) scanDarkest = value;
    if (value > scanLightest) scanLightest = value;
}

void GradingState::NoteSymbolSample(int value) {
    if (symbolDarkest < 0 || value < symbolDarkest) symbolDarkest = value;
    if (value > symbolLightest) symbolLightest = value;
}

void GradingState::NoteCodeword(int darkest, int lightest, float contrast) {
    NoteSymbolSample(darkest);
    NoteSymbolSample(lightest);
    NoteEdgeContrast(contrast);
}

void GradingState::NoteEdgeContrast(float contrast) {
    if (edgeContrast < 0 || contrast < edgeContrast) edgeContrast = contrast;
}

void FillQualityBlock(const GradingState& g, bool gradingOn, Pdf417QualityBlock& b) {
    float* values = &b.symbolContrast;
    // Treats the block as 20 consecutive floats from symbolContrast on and sets each to -1.
    for (int i = 0; i < 20; ++i) values[i] = -1;
    if (gradingOn) Measured(g, b);
    b.decodeGrade = g.decoded ? 4.0f : 0.0f;
    b.unusedErrorCorrection = UnusedErrorCorrection(g);
    static constexpr float kUnused[4] = {62, 50, 37, 25};
    if (b.unusedErrorCorrection >= 0) b.unusedErrorCorrectionGrade = GradeAtLeast(100 * b.unusedErrorCorrection, kUnused);
    float overall = b.decodeGrade;
    for (const float grade : {b.symbolContrastGrade, b.minReflectanceGrade, b.edgeContrastGrade, b.modulationGrade,
                              b.defectsGrade, b.decodabilityGrade, b.unusedErrorCorrectionGrade}) {
        // Starting from the decode grade, a failed decode always grades 0 overall.
        if (grade >= 0) overall = std::min(overall, grade);
    }
    b.overallGrade = overall;
}

}  // namespace symdec::pdf417
