// Print-quality grades of rendered symbols with controlled contrast,
// stretch, ink spread and damage.
#include <gtest/gtest.h>
#include <zint.h>

#include <cmath>
#include <string>
#include <vector>

#include "datamatrix/grading.h"
#include "datamatrix/placement.h"
#include "datamatrix/symbol_table.h"
#include "support/renderer.h"
#include "symdec64.h"

namespace {

using symtest::EncodedSymbol;
using symtest::Placement;

// Mask of grading bits passed to Create_DM_OptionsP; 15 sets the four low bits, and the tests
// below pass 1 and 0 to switch measures off.
constexpr int kAllGrades = 15;

// Builds the 32 x 32 symbol whose module rows 0 to 31 the damage tests address.
EncodedSymbol Symbol32() {
    return symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = "PRINT QUALITY 0123456789", .option2 = 10});
}

// Decodes one render and returns its record (by value).
DmResult Grade(const EncodedSymbol& symbol, Placement at, int gradingMask = kAllGrades) {
    // Blur, noise and seed are fixed so that each call renders the same pixels and the expected
    // grades repeat from run to run.
    symtest::Scene scene = symtest::Render(symbol, at, {.blurSigma = 0.5, .noiseSigma = 2.0, .seed = 3});
    DmDecoder* decoder = Connect_DM_Decoder(scene.image.Height(), scene.image.Width());
    DmOptionSet* set = Create_DM_OptionsP(decoder, 1, 3, 1, 3, gradingMask, 0, 0, 0, 0);
    // Exactly one symbol must be found; the record at index 0 is then the one graded.
    EXPECT_EQ(DecodeDM_Bits(set, scene.image.Height(), scene.image.Width(), scene.image.Rows()), 1);
    // The record is copied out while the decoder is still connected, so the caller never reads
    // through the set after Disconnect_DM_Decoder.
    const DmResult record = *GetDM_Info(set, 0);
    EXPECT_GE(record.decodeStatus, 0);
    Disconnect_DM_Decoder(&decoder);
    return record;
}

// Horizontal stretch by `fraction` of the symbol's width.
Placement Stretched(double moduleSize, int columns, double fraction) {
    Placement at{.moduleSize = moduleSize};
    // The width grows by twice w. For example, module 6, 32 columns and fraction 0.09 give w = 6 ×
    // 32 × 0.09 / 2 = 8.64 px, so 192 px become 209.28 px, 9 % wider.
    const double w = moduleSize * columns * fraction / 2;
    // Corners 0 and 3 move left and corners 1 and 2 move right, all by the same amount, so only
    // the horizontal module pitch changes.
    at.cornerShift = {{{-w, 0}, {w, 0}, {w, 0}, {-w, 0}}};
    return at;
}

TEST(Grading, CleanSymbolGradesA) {
    // The 20-degree rotation checks that the grades hold off-axis, not only on a pixel-aligned
    // grid.
    const DmResult r = Grade(Symbol32(), {.moduleSize = 6.0, .angleDegrees = 20});
    EXPECT_EQ(r.symbolContrastGrade, 4);
    EXPECT_GE(r.symbolContrast, 80.0f);
    EXPECT_EQ(r.axialNonUniformityGrade, 4);
    EXPECT_LT(r.axialNonUniformity, 0.03f);
    EXPECT_EQ(r.gridNonUniformityGrade, 4);
    EXPECT_EQ(r.fixedPatternDamageGrade, 4.0f);
    EXPECT_EQ(r.fixedPatternDamage, 4.0f);
    EXPECT_EQ(r.unusedErrorCorrection, 1.0f);
    EXPECT_EQ(r.unusedErrorCorrectionGrade, 4);
    EXPECT_EQ(r.modulationGrade, 4.0f);
    EXPECT_NEAR(r.printGrowthHorizontal, 0.0f, 0.3f);
    EXPECT_NEAR(r.printGrowthVertical, 0.0f, 0.3f);
    EXPECT_EQ(r.decodeGrade, 4);
    EXPECT_EQ(r.overallGrade, 4);
}

TEST(Grading, ContrastSetsTheContrastGrade) {
    struct Case {
        int dark;
        int light;
        int grade;
    };
    // The dark/light gaps of 215, 125 and 80 grey levels step the contrast grade down. 215 / 255
    // is about 84 %, which is why the clean symbol expects at least 80.
    for (const Case& c : {Case{20, 235, 4}, Case{80, 205, 2}, Case{100, 180, 1}}) {
        const DmResult r = Grade(Symbol32(), {.moduleSize = 6.0, .darkLevel = c.dark, .lightLevel = c.light});
        EXPECT_EQ(r.symbolContrastGrade, c.grade) << c.dark << "/" << c.light << ": " << r.symbolContrast;
        // The overall grade is bounded by its weakest measure, so it can never exceed the contrast
        // grade.
        EXPECT_LE(r.overallGrade, c.grade);
    }
}

TEST(Grading, StretchSetsTheAxialGrade) {
    struct Case {
        double stretch;
        int grade;
    };
    for (const Case& c : {Case{0.0, 4}, Case{0.09, 2}, Case{0.2, 0}}) {
        const DmResult r = Grade(Symbol32(), Stretched(6.0, 32, c.stretch));
        // With width 1 + f and height 1, the difference over their mean is f / (1 + f / 2). For
        // example, 0.09 gives about 0.086 and 0.2 gives about 0.182.
        EXPECT_NEAR(r.axialNonUniformity, c.stretch / (1 + c.stretch / 2), 0.02) << c.stretch;
        EXPECT_EQ(r.axialNonUniformityGrade, c.grade) << c.stretch;
    }
}

TEST(Grading, InkSpreadShowsAsPrintGrowth) {
    const DmResult grown = Grade(Symbol32(), {.moduleSize = 8.0, .inkSpread = 0.3});
    const DmResult shrunk = Grade(Symbol32(), {.moduleSize = 8.0, .inkSpread = -0.3});
    // Growth and shrinkage are expected symmetric on both axes.
    for (float growth : {grown.printGrowthHorizontal, grown.printGrowthVertical}) EXPECT_NEAR(growth, 1.0f, 0.35f);
    for (float growth : {shrunk.printGrowthHorizontal, shrunk.printGrowthVertical}) EXPECT_NEAR(growth, -1.0f, 0.35f);
}

// Nine damaged codewords of the single 36-check block use half the error
// correction: 0.5, grade 3. Modulation follows, with its reserve.
TEST(Grading, DamagedCodewordsUseErrorCorrection) {
    EncodedSymbol symbol = Symbol32();
    const symdec::dm::SymbolAttributes& size = *symdec::dm::FindSymbolSize(32, 32);
    // Eight placement entries per codeword; entry 8 × codeword + bit gives that bit's module.
    std::vector<symdec::dm::ModulePosition> positions(8 * symdec::dm::kMaxCodewords);
    symdec::dm::PlaceCodewords(size, positions.data());
    for (int codeword : {3, 10, 17, 24, 31, 40, 55, 70, 90}) {
        for (int bit = 0; bit < 8; ++bit) {
            const auto& p = positions[static_cast<size_t>(8 * codeword + bit)];
            // Toggling all eight modules makes each chosen codeword wrong in every bit, so each
            // counts as one whole error.
            symbol.matrix.Toggle(31 - p.row, p.column);  // module rows count from the bottom
        }
    }
    const DmResult r = Grade(symbol, {.moduleSize = 6.0});
    // Here the status equals the number of damaged codewords.
    EXPECT_EQ(r.decodeStatus, 9);
    // Each error uses two check codewords: 1 − 2 × 9 / 36 = 0.5.
    EXPECT_FLOAT_EQ(r.unusedErrorCorrection, 0.5f);
    EXPECT_EQ(r.unusedErrorCorrectionGrade, 3);
    EXPECT_LE(r.overallGrade, 3);
}

// Whole codewords painted mid-grey after rendering have no modulation; the
// modulation grade is what the error correction's reserve leaves once they
// count as errors (36 check codewords in one block: 9 errors leave half,
// grade 3; 12 leave a third, grade 1).
TEST(Grading, GreyCodewordsLowerTheModulationGrade) {
    const EncodedSymbol symbol = Symbol32();
    const symdec::dm::SymbolAttributes& size = *symdec::dm::FindSymbolSize(32, 32);
    std::vector<symdec::dm::ModulePosition> positions(8 * symdec::dm::kMaxCodewords);
    symdec::dm::PlaceCodewords(size, positions.data());
    // The first nine are the codewords toggled in the previous test, so painting nine matches that
    // damage; three more make twelve, giving 1 − 24 / 36 = 1/3.
    const int codewords[12] = {3, 10, 17, 24, 31, 40, 55, 70, 90, 5, 50, 80};
    struct Case {
        int painted;
        int grade;
    };
    for (const Case& c : {Case{0, 4}, Case{9, 3}, Case{12, 1}}) {
        // Each case renders afresh, so paint from an earlier case never carries over.
        symtest::Scene scene = symtest::Render(symbol, {.moduleSize = 6.0}, {.blurSigma = 0.5, .noiseSigma = 2.0, .seed = 3});
        for (int k = 0; k < c.painted; ++k) {
            for (int bit = 0; bit < 8; ++bit) {
                const auto& p = positions[static_cast<size_t>(8 * codewords[k] + bit)];
                // Module rows are flipped here as in the matrix, since placement rows count from
                // the bottom.
                const symtest::Point centre = scene.symbols[0].ModuleCentre(31 - p.row, p.column);
                for (int y = static_cast<int>(centre.y) - 2; y <= static_cast<int>(centre.y) + 2; ++y) {
                    // A 5 × 5 patch around each centre covers most of a 6-pixel module while
                    // staying inside it.
                    for (int x = static_cast<int>(centre.x) - 2; x <= static_cast<int>(centre.x) + 2; ++x) scene.image.At(x, y) = 125;
                }
            }
        }
        DmDecoder* decoder = Connect_DM_Decoder(scene.image.Height(), scene.image.Width());
        DmOptionSet* set = Create_DM_OptionsP(decoder, 1, 3, 1, 3, kAllGrades, 0, 0, 0, 0);
        ASSERT_EQ(DecodeDM_Bits(set, scene.image.Height(), scene.image.Width(), scene.image.Rows()), 1);
        // A reference is enough here because every read happens before the decoder is disconnected
        // below.
        const DmResult& r = *GetDM_Info(set, 0);
        EXPECT_GE(r.decodeStatus, 0) << c.painted;
        EXPECT_EQ(r.modulationGrade, static_cast<float>(c.grade)) << c.painted;
        EXPECT_LE(r.overallGrade, c.grade) << c.painted;
        Disconnect_DM_Decoder(&decoder);
    }
}

// Light modules in the solid L: the symbol decodes, the fixed pattern is damaged.
TEST(Grading, FinderDamageLowersTheFixedPatternGrade) {
    EncodedSymbol symbol = Symbol32();
    // Eight modules of column 0, part of the solid L, turn light while the data region is
    // untouched, so decoding still succeeds.
    for (int row = 4; row < 12; ++row) symbol.matrix.SetDark(row, 0, false);
    const DmResult r = Grade(symbol, {.moduleSize = 6.0});
    EXPECT_LT(r.fixedPatternDamageGrade, 2.0f);
    EXPECT_LT(r.fixedPatternDamage, 4.0f);
    // The overall grade is capped by the fixed-pattern grade.
    EXPECT_LE(static_cast<float>(r.overallGrade), r.fixedPatternDamageGrade);
}

// Measures whose grading bit is clear keep the values the interface names.
TEST(Grading, MeasuresOffKeepTheirValues) {
    // Disabled integer grades are compared with this pattern, while the float measures are
    // compared with -1.
    const int minusOne = symdec::dm::MinusOnePattern();
    // With only bit 1, the axial measure is graded. Decode and overall grades still reach 4, and
    // unused error correction is still reported as 1.0.
    const DmResult axialOnly = Grade(Symbol32(), {.moduleSize = 6.0}, 1);
    EXPECT_EQ(axialOnly.axialNonUniformityGrade, 4);
    EXPECT_EQ(axialOnly.symbolContrast, 0.0f);
    EXPECT_EQ(axialOnly.symbolContrastGrade, 0);
    EXPECT_EQ(axialOnly.gridNonUniformity, -1.0f);
    EXPECT_EQ(axialOnly.gridNonUniformityGrade, minusOne);
    EXPECT_EQ(axialOnly.printGrowthHorizontal, -1.0f);
    EXPECT_EQ(axialOnly.fixedPatternDamage, -1.0f);
    EXPECT_EQ(axialOnly.fixedPatternDamageGrade, -1.0f);
    EXPECT_EQ(axialOnly.modulationGrade, -1.0f);
    EXPECT_EQ(axialOnly.unusedErrorCorrection, 1.0f);
    EXPECT_EQ(axialOnly.decodeGrade, 4);
    EXPECT_EQ(axialOnly.overallGrade, 4);

    // With no bits set, the decode and overall grades fall to 0 as well.
    const DmResult none = Grade(Symbol32(), {.moduleSize = 6.0}, 0);
    EXPECT_EQ(none.symbolContrast, 0.0f);
    EXPECT_EQ(none.axialNonUniformity, -1.0f);
    EXPECT_EQ(none.axialNonUniformityGrade, 0);
    EXPECT_EQ(none.unusedErrorCorrection, -1.0f);
    EXPECT_EQ(none.unusedErrorCorrectionGrade, minusOne);
    EXPECT_EQ(none.decodeGrade, 0);
    EXPECT_EQ(none.overallGrade, 0);

    // An 8 x 18 symbol is graded by every measure.
    const EncodedSymbol small = symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = "8x18", .option2 = 25});
    const DmResult r = Grade(small, {.moduleSize = 7.0});
    // Rows reported as 8 confirm the rectangular size was encoded.
    EXPECT_EQ(r.rows, 8);
    EXPECT_GE(r.axialNonUniformity, 0.0f);
    EXPECT_GE(r.gridNonUniformity, 0.0f);
    EXPECT_GT(r.printGrowthHorizontal, -100.0f);
    EXPECT_GE(r.fixedPatternDamage, 0.0f);
    EXPECT_EQ(r.unusedErrorCorrection, 1.0f);
}

}  // namespace
