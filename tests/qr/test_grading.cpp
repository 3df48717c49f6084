// Print-quality grades of rendered symbols with controlled defects.
#include <gtest/gtest.h>

#include "qr/qr_api.h"

namespace {

using qrtest::Decoded;
using qrtest::QrSymbol;

// Differs from the plain options of the interface tests only in the fifth and ninth fields;
// OffMeansZero expects every grade to be zero when the fifth is zero.
constexpr QrOptions kGrading{1, 1, 1, 0, 1, 0, 0, 0, 2, 0};

QrQualityBlock Grade(const symtest::EncodedSymbol& symbol, symtest::Placement at, double blur = 0.3, double noise = 1.0) {
    const symtest::Scene scene = symtest::Render(symbol, at, {.blurSigma = blur, .noiseSigma = noise});
    const Decoded d = qrtest::DecodeImage(scene.image, kGrading);
    EXPECT_EQ(d.info.status, QR_DECODED);
    // Returns a default block when the count is not exactly one, so the grade expectations fail
    // instead of reading a missing result.
    return d.info.count == 1 ? d.results[0].quality : QrQualityBlock{};
}

TEST(QrGrading, CleanSymbolGradesA) {
    // Grades run from 0 to 4: a clean symbol scores 4 (A), and one finder fault caps the fixed
    // patterns at 3 (B).
    const QrQualityBlock q = Grade(QrSymbol("GRADE A", 1), {.moduleSize = 6.0});
    EXPECT_GE(q.symbolContrast, 70.0f);
    EXPECT_EQ(q.axialNonUniformity, 0.0f);
    EXPECT_EQ(q.axialNonUniformityGrade, 4.0f);
    EXPECT_EQ(q.unusedErrorCorrection, 1.0f);
    EXPECT_EQ(q.versionInformationGrade, 4.0f);  // version 1 has none
    EXPECT_EQ(q.decodeGrade, 4.0f);
    EXPECT_EQ(q.overallGrade, 4.0f);
}

TEST(QrGrading, ContrastOfHalfTheRange) {
    symtest::Placement at{.moduleSize = 6.0};
    at.darkLevel = 64;
    at.lightLevel = 192;
    const QrQualityBlock q = Grade(QrSymbol("CONTRAST", 2), at, 0.0, 0.0);
    // Levels 64 and 192 span 128 of 255 grey levels, and 128 / 255 is 50.2 percent; blur and noise
    // are off so the levels stay exact.
    EXPECT_NEAR(q.symbolContrast, 50.2f, 0.5f);
    EXPECT_EQ(q.symbolContrastGrade, 2.0f);
    EXPECT_LE(q.overallGrade, 2.0f);
}

TEST(QrGrading, StretchedSymbol) {
    symtest::Placement at{.moduleSize = 6.0};
    // A version 2 symbol is 25 modules wide.
    const double side = 25 * 6.0;
    // Shifts the second and third corners 15 pixels along x, a tenth of the side, which the test
    // expects to read as an axial non-uniformity near 0.10.
    at.cornerShift = {symtest::Point{0, 0}, symtest::Point{0.1 * side, 0}, symtest::Point{0.1 * side, 0}, symtest::Point{0, 0}};
    const QrQualityBlock q = Grade(QrSymbol("STRETCH", 2), at);
    EXPECT_NEAR(q.axialNonUniformity, 0.10f, 0.011f);
    EXPECT_EQ(q.axialNonUniformityGrade, 2.0f);
}

TEST(QrGrading, DamagedFixedPatterns) {
    // Two wrong modules among five of the timing row: fixed patterns fail.
    symtest::EncodedSymbol timing = QrSymbol("TIMING", 2, 1);
    timing.matrix.Toggle(6, 10);
    timing.matrix.Toggle(6, 12);
    QrQualityBlock q = Grade(timing, {.moduleSize = 6.0});
    EXPECT_EQ(q.fixedPatternGrade, 0.0f);
    EXPECT_EQ(q.overallGrade, 0.0f);
    // One wrong module of a finder pattern caps them at B.
    symtest::EncodedSymbol finder = QrSymbol("FINDER", 2, 1);
    // Row 3, column 20 lies inside the top-right finder pattern, which covers columns 18 to 24 of
    // a 25-module symbol.
    finder.matrix.Toggle(3, 20);
    q = Grade(finder, {.moduleSize = 6.0});
    EXPECT_EQ(q.fixedPatternGrade, 3.0f);
}

TEST(QrGrading, CorrectionsUseUpCapacity) {
    // Version 1-L: 7 check words, capacity 3; two damaged codewords leave 1/3.
    symtest::EncodedSymbol symbol = QrSymbol("1234", 1, 1);
    symbol.matrix.Toggle(20, 20);
    symbol.matrix.Toggle(20, 19);
    symbol.matrix.Toggle(10, 20);
    const QrQualityBlock q = Grade(symbol, {.moduleSize = 6.0});
    // Only a drop below full capacity is required, not the exact third.
    EXPECT_LT(q.unusedErrorCorrection, 1.0f);
    EXPECT_LT(q.unusedErrorCorrectionGrade, 4.0f);
}

TEST(QrGrading, OffMeansZero) {
    const symtest::Scene scene = symtest::Render(QrSymbol("NO GRADES"), {.moduleSize = 5.0});
    const Decoded d = qrtest::DecodeImage(scene.image, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.info.count, 1);
    // Reads 14 consecutive floats of the quality block from symbolContrast onward and expects each
    // of them to be zero.
    const float* values = &d.results[0].quality.symbolContrast;
    for (int i = 0; i < 14; ++i) EXPECT_EQ(values[i], 0.0f);
}

TEST(QrGrading, MicroQrIsGraded) {
    // Micro QR needs only a two-module quiet zone.
    const QrQualityBlock q = Grade(QrSymbol("Micro", 3, -1, true), {.moduleSize = 6.0, .quietZone = 2.0});
    EXPECT_GE(q.symbolContrastGrade, 3.0f);
    EXPECT_EQ(q.formatInformationGrade, 4.0f);
    EXPECT_EQ(q.overallGrade, 4.0f);
}

}  // namespace
