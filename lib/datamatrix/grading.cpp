/*
 * Computes the print-quality fields of one result record from the decoder's current candidate
 * corners, its grey-level tile tables and the corrected symbol. GradeRecord first writes the
 * not-measured values. It then runs each measure whose bit is set in the options' grading mask and
 * whose symbol size allows it, and keeps the lowest 0..4 grade of those that ran as the overall
 * grade. Grid non-uniformity and the fixed-pattern grades come from other files and run together
 * under one bit. Print growth is stored but never lowers the overall grade.
 */
#include "datamatrix/grading.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "datamatrix/decoder_context.h"
#include "datamatrix/pattern_grading.h"

namespace symdec::dm {
namespace {

// Bits of options.gradingMask; each one turns on one measure in GradeRecord.
constexpr int kAxialBit = 1;
constexpr int kPrintGrowthBit = 2;
constexpr int kContrastBit = 4;
constexpr int kGridBit = 8;
// kNotMeasured is the value of a measure that did not run. kTooSmall marks a measure whose bit is
// set while the symbol has fewer than 7 rows or columns.
constexpr float kNotMeasured = -1.0f;
constexpr float kTooSmall = -100.0f;
constexpr int kGradeA = 4;

// Rounds a fraction to a whole percent: 0.105 gives 11. kNotMeasured gives -100, which every grade
// function below turns into grade 0.
int Percent(float value) { return static_cast<int>(std::lround(100.0f * value)); }

float Distance(const Point& a, const Point& b) { return std::hypot(a.row - b.row, a.column - b.column); }

// Lowest and highest grey level of the tiles under a 21 x 21 lattice spread
// over the symbol's quadrilateral.
int SymbolContrast(const DmDecoder& d) {
    const auto& corner = d.candidate.fit;
    const TileTables& tiles = d.tiles;
    int low = 255;
    int high = -1;
    constexpr int kLattice = 21;
    for (int i = 0; i < kLattice; ++i) {
        const float s = static_cast<float>(i) / (kLattice - 1);
        for (int j = 0; j < kLattice; ++j) {
            const float t = static_cast<float>(j) / (kLattice - 1);
            // Bilinear between corners 0 -> 3 (s) and 1 -> 2 (s), then along t.
            const float row = (1 - t) * ((1 - s) * corner[0].row + s * corner[3].row) +
                              t * ((1 - s) * corner[1].row + s * corner[2].row);
            const float column = (1 - t) * ((1 - s) * corner[0].column + s * corner[3].column) +
                                 t * ((1 - s) * corner[1].column + s * corner[2].column);
            // With no tiles at all, every lattice point is skipped and the result falls to 1.
            if (tiles.rows == 0 || tiles.columns == 0) continue;
            // Points outside the tiled area are clamped to the nearest edge tile rather than
            // skipped.
            const int tr = std::clamp((static_cast<int>(row) - tiles.top) / tiles.size, 0, tiles.rows - 1);
            const int tc = std::clamp((static_cast<int>(column) - tiles.left) / tiles.size, 0, tiles.columns - 1);
            const int index = tiles.Index(tr, tc);
            // Tiles with no grey-level spread (maximum not above minimum) are left out of both
            // extremes.
            if (tiles.maximum[static_cast<size_t>(index)] <= tiles.minimum[static_cast<size_t>(index)]) continue;
            low = std::min<int>(low, tiles.minimum[static_cast<size_t>(index)]);
            high = std::max<int>(high, tiles.maximum[static_cast<size_t>(index)]);
        }
    }
    // The range as a truncated percent of 256: low 20 and high 220 give 20400 / 256 = 79, which is
    // grade 4.
    return high < 0 ? 1 : (high - low + 4) * 100 / 256;
}

int ContrastGrade(int percent) {
    return percent >= 70 ? 4 : percent >= 55 ? 3 : percent >= 40 ? 2 : percent >= 20 ? 1 : 0;
}

// Relative difference of the module pitches along the two L sides.
float AxialNonUniformity(const DmDecoder& d, int rows, int columns, bool mirrored) {
    const auto& corner = d.candidate.fit;
    // A mirrored symbol swaps which side spans the rows.
    const int alongSide0 = mirrored ? columns : rows;
    const int alongSide1 = mirrored ? rows : columns;
    const float d1 = Distance(corner[1], corner[0]) / static_cast<float>(alongSide0);
    const float d2 = Distance(corner[1], corner[2]) / static_cast<float>(alongSide1);
    // A pitch under one pixel per module is not graded; the -1 result becomes grade 0 in
    // AxialGrade.
    if (d1 < 1.0f || d2 < 1.0f) return kNotMeasured;
    // Example: pitches of 10 and 9 pixels give 1 / 9.5 = 0.105, which is 11 percent and grade 1.
    return std::fabs(d1 - d2) / ((d1 + d2) / 2);
}

int AxialGrade(float value) {
    const int r = Percent(value);
    return r < 0 ? 0 : r <= 6 ? 4 : r <= 8 ? 3 : r <= 10 ? 2 : r <= 12 ? 1 : 0;
}

int GridGrade(float value) {
    const int r = Percent(value);
    return r < 0 ? 0 : r < 39 ? 4 : r < 51 ? 3 : r < 64 ? 2 : r < 76 ? 1 : 0;
}

int UnusedErrorCorrectionGrade(float value) {
    const int r = Percent(value);
    return r >= 62 ? 4 : r >= 50 ? 3 : r >= 37 ? 2 : r >= 25 ? 1 : 0;
}

}  // namespace

// Lets the integer grade fields hold the same bits as the float -1.0 stored in the float fields.
int MinusOnePattern() { return std::bit_cast<int>(kNotMeasured); }

void GradeRecord(const DmDecoder& d, DmResult& r, bool decoded) {
    const int mask = d.options.gradingMask;
    const bool located = r.rows > 0 && r.columns > 0;
    // located needs module counts. The measures that read the module grid need at least 7 of each,
    // and axial non-uniformity needs 8.
    const bool atLeast7 = located && r.rows >= 7 && r.columns >= 7;
    const int minusOne = MinusOnePattern();

    r.fixedPatternDamage = kNotMeasured;
    r.fixedPatternDamageGrade = kNotMeasured;
    r.modulationGrade = kNotMeasured;
    r.unusedErrorCorrection = kNotMeasured;
    // These integer grade fields get the bit pattern of the float -1.0, not the integer -1.
    r.unusedErrorCorrectionGrade = minusOne;
    r.gridNonUniformityGrade = minusOne;
    r.reserved148 = 0;

    // The overall grade is the lowest grade of the measures that ran.
    int overall = kGradeA;

    r.symbolContrast = 0.0f;
    r.symbolContrastGrade = 0;
    if ((mask & kContrastBit) && located) {
        const int percent = SymbolContrast(d);
        r.symbolContrast = static_cast<float>(percent);
        r.symbolContrastGrade = ContrastGrade(percent);
        overall = std::min(overall, r.symbolContrastGrade);
    }

    r.axialNonUniformity = kNotMeasured;
    r.axialNonUniformityGrade = 0;
    if ((mask & kAxialBit) && located && r.rows >= 8 && r.columns >= 8) {
        r.axialNonUniformity = AxialNonUniformity(d, r.rows, r.columns, r.mirrored != 0);
        r.axialNonUniformityGrade = AxialGrade(r.axialNonUniformity);
        overall = std::min(overall, r.axialNonUniformityGrade);
    }

    // With the bit set and a symbol under 7 x 7, the value stays -100 and the grade keeps the -1.0
    // pattern.
    r.gridNonUniformity = (mask & kGridBit) ? kTooSmall : kNotMeasured;
    if ((mask & kGridBit) && atLeast7) {
        r.gridNonUniformity = GridNonUniformity(d);
        r.gridNonUniformityGrade = GridGrade(r.gridNonUniformity);
        overall = std::min(overall, r.gridNonUniformityGrade);
        // Fixed-pattern damage and modulation are graded only under the grid bit, and both of
        // their grades join the overall grade.
        const PatternGrades patterns = GradeFixedPatterns(d, decoded);
        r.fixedPatternDamage = patterns.damageAverage;
        r.fixedPatternDamageGrade = patterns.damageGrade;
        r.modulationGrade = patterns.modulationGrade;
        overall = std::min({overall, static_cast<int>(patterns.damageGrade), static_cast<int>(patterns.modulationGrade)});
    }

    // Print growth is recorded, but no grade is derived from it.
    r.printGrowthHorizontal = r.printGrowthVertical = (mask & kPrintGrowthBit) ? kTooSmall : kNotMeasured;
    if ((mask & kPrintGrowthBit) && atLeast7) {
        const PrintGrowth growth = MeasurePrintGrowth(d);
        r.printGrowthHorizontal = growth.horizontal;
        r.printGrowthVertical = growth.vertical;
    }

    // Runs under any non-zero mask. An undecoded symbol counts as 0 unused error correction, which
    // is grade 0.
    if (mask != 0 && atLeast7) {
        r.unusedErrorCorrection = decoded ? d.symbol.unusedErrorCorrection : 0.0f;
        r.unusedErrorCorrectionGrade = UnusedErrorCorrectionGrade(r.unusedErrorCorrection);
        overall = std::min(overall, r.unusedErrorCorrectionGrade);
    }

    // Both stay 0 unless the mask is non-zero and the symbol decoded, so a located but undecoded
    // symbol gets overall 0 whatever was measured.
    r.decodeGrade = mask != 0 && decoded ? kGradeA : 0;
    r.overallGrade = mask != 0 && decoded ? overall : 0;
}

}  // namespace symdec::dm
