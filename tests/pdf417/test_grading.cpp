// Print-quality grading: the block derived from measurements, and the
// grades of controlled renders.
#include <gtest/gtest.h>
#include <zint.h>

#include "pdf417/grading.h"
#include "pdf417/grading_profiles.h"
#include "pdf417/pdf417_decoder.h"
#include "support/renderer.h"

namespace {

using pdf417test::Decoder;
using symdec::pdf417::FillQualityBlock;
using symdec::pdf417::GradingState;

// Fills a fresh block from the state; with grading false the measured values stay at −1 and only
// the decode and error-correction entries are filled.
Pdf417QualityBlock Block(const GradingState& g, bool grading = true) {
    Pdf417QualityBlock block;
    FillQualityBlock(g, grading, block);
    return block;
}

TEST(QualityBlock, ReflectanceGrades) {
    GradingState g;
    g.symbolDarkest = 102;   // 40 %
    g.symbolLightest = 204;  // 80 %
    g.corrected = 0;
    g.capacity = 8;
    g.decoded = true;
    // The expectations put the minimum-reflectance limit at half of the lightest: 40 % against 80
    // % passes with grade 4, while 41 % fails with 0.
    EXPECT_EQ(Block(g).minReflectanceGrade, 4);
    EXPECT_NEAR(Block(g).symbolContrast, 40, 0.01);
    EXPECT_EQ(Block(g).symbolContrastGrade, 2);
    g.symbolDarkest = 105;  // 41 %
    EXPECT_EQ(Block(g).minReflectanceGrade, 0);
}

TEST(QualityBlock, UnusedErrorCorrection) {
    struct Case {
        int corrected, erasures, capacity;
        float unused, grade;
    };
    // The expected values fit unused = 1 − (2·(corrected − erasures) + erasures) / capacity,
    // clamped at 0: 4 corrections with 2 erasures in 16 give 1 − 6/16 = 0.625. Fewer corrections
    // than erasures give 0, and corrected −1 means unknown and yields −1 for both value and grade.
    const Case cases[] = {
        {0, 0, 8, 1.0f, 4}, {2, 0, 8, 0.5f, 3}, {4, 2, 16, 0.625f, 4}, {3, 0, 8, 0.25f, 1}, {5, 0, 8, 0, 0},
        {1, 2, 8, 0, 0},  // fewer corrections than erasures
        {-1, 0, 8, -1, -1},
    };
    for (const Case& c : cases) {
        GradingState g;
        g.corrected = c.corrected;
        g.erasures = c.erasures;
        g.capacity = c.capacity;
        const Pdf417QualityBlock block = Block(g, false);
        EXPECT_NEAR(block.unusedErrorCorrection, c.unused, 1e-6) << c.corrected << "/" << c.erasures;
        EXPECT_EQ(block.unusedErrorCorrectionGrade, c.grade) << c.corrected << "/" << c.erasures;
    }
}

TEST(QualityBlock, WithoutGradingOnlyDecodeAndErrorCorrectionAreFilled) {
    GradingState g;
    g.symbolDarkest = 20;
    g.symbolLightest = 230;
    g.corrected = 2;
    g.capacity = 8;
    g.decoded = true;
    const Pdf417QualityBlock block = Block(g, false);
    EXPECT_EQ(block.symbolContrast, -1);
    EXPECT_EQ(block.minReflectance, -1);
    EXPECT_EQ(block.symbolContrastGrade, -1);
    EXPECT_EQ(block.decodeGrade, 4);
    // Two corrections out of 8 leave 0.5 unused, grade 3, and the overall grade takes the lower of
    // decode and error correction.
    EXPECT_EQ(block.unusedErrorCorrectionGrade, 3);
    EXPECT_EQ(block.overallGrade, 3);
}

TEST(RowProfile, MeasuresNonUniformityEdgeContrastAndDecodability) {
    // Light, then bars and spaces of 10 samples per module over 17 x 4
    // modules, with a spot of 80 inside a 3-module bar.
    std::vector<int> s;
    const int widths[] = {1, 1, 3, 2, 1, 2, 1, 3, 2, 1, 1, 1, 2, 1, 3, 1};
    for (int repeat = 0; repeat < 4; ++repeat) {
        for (int i = 0; i < 16; ++i) {
            for (int k = 0; k < 10 * widths[i]; ++k) s.push_back(i % 2 ? 230 : 20);
        }
    }
    s.resize(17 * 4 * 10, 230);
    // Inside the 20-level bar the spot rises 60 levels, which is the expected defect of 60 / 2.55
    // ≈ 23.5 %. Edge contrast spans the full 230 − 20 = 210 levels ≈ 82.4 %.
    for (int k = 35; k < 40; ++k) s[static_cast<size_t>(k)] = 80;  // in the bar at samples 20..49
    const auto m = symdec::pdf417::MeasureProfile(s.data(), static_cast<int>(s.size()), 49, 1);
    EXPECT_NEAR(m.defect, 60 / 2.55, 0.01);
    EXPECT_NEAR(m.edgeContrast, 210 / 2.55, 0.01);
    // Every element is an exact multiple of 10 samples, so no width lies near a decision boundary
    // and decodability is 1.
    EXPECT_NEAR(m.decodability, 1.0, 1e-6);
}

// Grey levels of bars and spaces, the module size, and an ink spread in modules that widens bars
// and narrows spaces for one rendered symbol.
struct Render {
    int dark = 20;
    int light = 230;
    double moduleSize = 4;
    double inkSpread = 0;
};

Pdf417QualityBlock Graded(const Render& r, bool grading = true, void (*damage)(symtest::Scene&) = nullptr) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.option1 = 2;
    spec.option2 = 3;
    spec.data = "Print quality";
    symtest::Placement at;
    at.moduleSize = r.moduleSize;
    at.darkLevel = r.dark;
    at.lightLevel = r.light;
    at.inkSpread = r.inkSpread;
    symtest::Effects fx;
    // The background takes the space level so the quiet zone reads like any space.
    fx.backgroundLevel = r.light;
    symtest::Scene scene = symtest::Render(symtest::Encode(spec), at, fx);
    if (damage) damage(scene);
    // Only the third option field varies, turning grading on or off; the other fields stay fixed
    // across the grading tests.
    const Pdf417Options options = {1, 2, grading ? 1 : 0, 2, 0, 0, 2};
    Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
    // Exactly one symbol must decode, so the quality of the first result is the one returned.
    EXPECT_EQ(decoder.Decode(scene.image), 1);
    return decoder.Result()->quality;
}

TEST(Grading, IdealRendersGradeFour) {
    for (const double moduleSize : {2.0, 3.0, 5.0}) {
        Render r;
        r.moduleSize = moduleSize;
        const Pdf417QualityBlock q = Graded(r);
        EXPECT_EQ(q.decodeGrade, 4);
        EXPECT_EQ(q.symbolContrastGrade, 4);
        EXPECT_EQ(q.minReflectanceGrade, 4);
        EXPECT_EQ(q.edgeContrastGrade, 4);
        EXPECT_EQ(q.modulationGrade, 4);
        EXPECT_EQ(q.defectsGrade, 4);
        EXPECT_EQ(q.decodabilityGrade, 4);
        EXPECT_EQ(q.unusedErrorCorrectionGrade, 4);
        EXPECT_EQ(q.overallGrade, 4) << moduleSize;
        EXPECT_NEAR(q.minReflectance, 20 / 2.55, 0.01);
        // Reflectances are the render levels in percent: 20 and 230 divided by 2.55.
        EXPECT_NEAR(q.maxReflectance, 230 / 2.55, 0.01);
    }
}

TEST(Grading, LowContrastLowersTheSymbolContrastGrade) {
    Render r;
    r.dark = 60;
    r.light = 180;  // SC = 120 / 2.55 = 47.06 %
    const Pdf417QualityBlock q = Graded(r);
    EXPECT_NEAR(q.symbolContrast, 120 / 2.55, 0.01);
    EXPECT_EQ(q.symbolContrastGrade, 2);
    // Overall follows the weakest grade, here symbol contrast.
    EXPECT_EQ(q.overallGrade, 2);
}

// Bars 0.2 module wider and spaces narrower: every element is 0.3 module
// from the nearest decision boundary, decodability 0.6.
TEST(Grading, WidthDeviationLowersDecodability) {
    Render r;
    r.moduleSize = 10;
    r.inkSpread = 0.2;
    const Pdf417QualityBlock q = Graded(r);
    EXPECT_NEAR(q.decodability, 0.6, 0.02);
    EXPECT_EQ(q.decodabilityGrade, 3);
}

// A light spot inside the start pattern's wide bar of the first row.
TEST(Grading, SpotInABarIsADefect) {
    Render r;
    r.moduleSize = 6;
    const Pdf417QualityBlock q = Graded(r, true, [](symtest::Scene& scene) {
        const symtest::Point corner = scene.symbols[0].ModuleToImage(3, 0.5);
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                scene.image.At(static_cast<int>(corner.x) + x, static_cast<int>(corner.y) + y) = 80;
            }
        }
    });
    // Defects are taken relative to symbol contrast: a 60-level rise within a 210-level contrast
    // is about 0.286, grade 1.
    EXPECT_NEAR(q.defects, (60 / 2.55) / (210 / 2.55), 0.02);
    EXPECT_EQ(q.defectsGrade, 1);
}

TEST(Grading, WithGradingOffTheMeasuredValuesStayUnknown) {
    const Pdf417QualityBlock q = Graded(Render{}, false);
    EXPECT_EQ(q.symbolContrast, -1);
    EXPECT_EQ(q.modulationGrade, -1);
    // Decode and unused error correction are known without grading; a clean render needs no
    // correction, so all of it stays unused and grades 4.
    EXPECT_EQ(q.decodeGrade, 4);
    EXPECT_EQ(q.unusedErrorCorrection, 1);
    EXPECT_EQ(q.unusedErrorCorrectionGrade, 4);
    EXPECT_EQ(q.overallGrade, 4);
}

}  // namespace
