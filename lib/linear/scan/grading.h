// Scan reflectance profile grading in the manner of ISO/IEC 15416: every
// scan-line read of a symbol is measured and graded from 4 (A) to 0 (F).
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Measurement record slots (13 values).
enum Measurement {
    kDecodeInput = 0,  // 4 decoded, 0 failed, -1 not measured
    kSymbolContrast = 1,
    kMinReflectance = 2,
    kMaxReflectance = 3,
    kGlobalThreshold = 4,
    kMinEdgeContrast = 5,
    kModulation = 6,
    kDefects = 7,
    kDecodability = 8,
    kEcMinDark = 10,
    kEcMinLight = 11,
    kMaxElementNonUniformity = 12,
};

// Grade record slots (10 values); 3 and 4 hold a constant 4.
enum Grade {
    kDecodeGrade = 0,
    kContrastGrade = 1,
    kMinReflectanceGrade = 2,
    kMinEdgeContrastGrade = 5,
    kModulationGrade = 6,
    kDefectsGrade = 7,
    kDecodabilityGrade = 8,
    kScanGrade = 9,
};

// Rmin, Rmax and the element extremes of the current profile over
// s.edgePositions[0 .. s.symbolEdgeCount - 1], whose outer entries are the
// quiet-zone limits; s.firstElementDark tells the colour of element 1.
void measureProfile(LinearDecoderState& s);

// Fills a measurement record from the last measureProfile. A negative
// `grade` only marks the read as not measured.
void recordMeasurement(const LinearDecoderState& s, float* measurement, float grade,
                       float decodability);

// Grades a measurement record (rounding its values to two decimals).
void gradeRead(float* measurement, float* grades);

// Averages the grade records of the result's reads that decoded (decode
// input above 0); left unchanged when there is none.
void averageGrades(ResultRecord& result);

}  // namespace symdec::linear
