// End-to-end decoding of rendered PDF417 symbols through the C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pdf417/pdf417_decoder.h"
#include "pdf417/reference_symbols.h"
#include "support/renderer.h"

namespace {

using pdf417test::Decoder;
using symtest::EncodedSymbol;
using symtest::Placement;
using symtest::SymbolSpec;

EncodedSymbol Symbol(const std::string& data, int columns, int level, bool compact = false) {
    SymbolSpec spec;
    spec.symbology = compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
    spec.data = data;
    spec.option1 = level;
    spec.option2 = columns;
    return symtest::Encode(spec);
}

double Distance(const symtest::Point& a, double row, double column) { return std::hypot(a.y - row, a.x - column); }

// The reported corners against the module grid's: the start-pattern side at
// the first row, at the last row, then the stop side at the last and the
// first row, each within `tolerance` pixels.
void ExpectCorners(const Pdf417ResultView& view, const symtest::RenderedSymbol& truth, double tolerance) {
    const int order[4] = {0, 3, 2, 1};  // grid corners: top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(Distance(truth.corners[order[i]], view.corners[2 * i], view.corners[2 * i + 1]), tolerance)
            << "corner " << i;
    }
}

struct RenderCase {
    double moduleSize;
    double angle;
    int columns;
    int level;
};

class ModuleSizesAndOrientations : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ModuleSizesAndOrientations, DecodeToTheirText) {
    const RenderCase c = GetParam();
    const EncodedSymbol symbol = Symbol("PDF417 rendered at " + std::to_string(c.moduleSize) + " px, " +
                                            std::to_string(static_cast<int>(c.angle)) + " degrees",
                                        c.columns, c.level);
    Placement at;
    at.moduleSize = c.moduleSize;
    at.quietZone = 2;
    at.angleDegrees = c.angle;
    symtest::Effects fx;
    fx.blurSigma = 0.1 * c.moduleSize;
    fx.noiseSigma = 2;
    symtest::Scene scene = symtest::Render(symbol, at, fx);
    const Pdf417Options options = {1, 0, 0, 2, 0, 0, c.moduleSize < 2 ? 1 : 2};
    Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
    ASSERT_EQ(decoder.Decode(scene.image), 1) << decoder.Result()->message;
    EXPECT_EQ(decoder.Text(), symbol.text);
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_EQ(view.code, 0);
    EXPECT_STREQ(view.message, "OK");
    EXPECT_EQ(view.located, 1);
    EXPECT_EQ(view.dataColumns, c.columns);
    EXPECT_EQ(view.ecLevel, c.level);
    EXPECT_EQ(view.text, view.text2);
    ExpectCorners(view, scene.symbols[0], 2 * c.moduleSize + 2);
}

INSTANTIATE_TEST_SUITE_P(Renders, ModuleSizesAndOrientations,
                         ::testing::Values(RenderCase{1, 0, 3, 2}, RenderCase{1.5, 180, 4, 1}, RenderCase{2, 90, 5, 3},
                                           RenderCase{3, 270, 2, 0}, RenderCase{4, 20, 6, 4}, RenderCase{6, -20, 3, 2},
                                           RenderCase{2.5, 110, 4, 5}, RenderCase{3.5, 200, 8, 2},
                                           RenderCase{5, 250, 1, 3}));

TEST(Decoding, CompactSymbolReportsItsComputedStopSide) {
    const EncodedSymbol symbol = Symbol("Compact PDF417 has no right row indicators", 4, 2, true);
    Placement at;
    at.moduleSize = 3;
    at.quietZone = 2;
    symtest::Scene scene = symtest::Render(symbol, at);
    Decoder decoder(scene.image.Height(), scene.image.Width());
    ASSERT_EQ(decoder.Decode(scene.image), 1);
    EXPECT_EQ(decoder.Text(), symbol.text);
    // The stop side lies (columns + 2) codewords from the start side.
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_NEAR(view.corners[7] - view.corners[1], (4 + 2) * 17 * 3, 3);
    EXPECT_NEAR(view.corners[5] - view.corners[3], (4 + 2) * 17 * 3, 3);
}

TEST(Decoding, TwoSymbolsWithRoomForThree) {
    const EncodedSymbol first = Symbol("The first of two symbols", 3, 2);
    const EncodedSymbol second = Symbol("And here is the second one", 4, 3);
    Placement a, b;
    a.moduleSize = b.moduleSize = 3;
    a.centerX = 300, a.centerY = 120;
    b.centerX = 300, b.centerY = 380;
    b.angleDegrees = 180;
    symtest::Effects fx;
    fx.width = 640;
    fx.height = 500;
    symtest::Scene scene = symtest::Render({{first, a}, {second, b}}, fx);
    const Pdf417Options options = {3, 2, 0, 2, 0, 0, 2};
    Decoder decoder(500, 640, &options);
    ASSERT_EQ(decoder.Decode(scene.image), 2);
    std::vector<std::string> texts{decoder.Text(0), decoder.Text(1)};
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"And here is the second one", "The first of two symbols"}));
    EXPECT_EQ(decoder.Info()->count, 2);
    EXPECT_EQ(decoder.Result(2), nullptr);  // not below the count
}

TEST(Decoding, UpsideDownGivesTheSameTextAndItsOwnCornerOrder) {
    const EncodedSymbol symbol = Symbol("Turned around", 3, 2);
    for (const double angle : {0.0, 180.0}) {
        Placement at;
        at.moduleSize = 3;
        at.angleDegrees = angle;
        symtest::Scene scene = symtest::Render(symbol, at);
        Decoder decoder(scene.image.Height(), scene.image.Width());
        ASSERT_EQ(decoder.Decode(scene.image), 1) << angle;
        EXPECT_EQ(decoder.Text(), symbol.text);
        ExpectCorners(*decoder.Result(), scene.symbols[0], 8);
    }
}

// Rows taller than 10 modules, or lower than half a module, are refused.
TEST(Decoding, RowHeightOutsideHalfToTenModulesIsAGeometryError) {
    for (const double rowHeight : {12.0, 0.4}) {
        EncodedSymbol symbol = Symbol("Row height", 3, 1);
        for (int r = 0; r < symbol.matrix.Rows(); ++r) symbol.matrix.SetRowHeight(r, rowHeight);
        Placement at;
        at.moduleSize = rowHeight < 1 ? 6 : 2;
        symtest::Scene scene = symtest::Render(symbol, at);
        const Pdf417Options options = {1, 2, 0, 2, 0, 0, 1};
        Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
        EXPECT_EQ(decoder.Decode(scene.image), 0) << rowHeight;
        EXPECT_EQ(decoder.Result()->code, -13) << rowHeight;
        EXPECT_STREQ(decoder.Result()->message, "Geometry Error");
    }
}

// A dark band on the symbol's top edge stretches the outline over rows that
// are not there: the first reading, with evenly spaced rows, fails; the
// second places the rows by the row-position line of the left indicators.
TEST(Decoding, SecondReadingPlacesRowsByTheirIndicators) {
    const EncodedSymbol symbol = Symbol("Indicators", 3, 2);
    symtest::ModuleMatrix banded(symbol.matrix.Rows() + 1, symbol.matrix.Columns());
    banded.SetRowHeight(0, 12);
    for (int c = 0; c < banded.Columns(); ++c) banded.SetDark(0, c, true);
    for (int r = 0; r < symbol.matrix.Rows(); ++r) {
        banded.SetRowHeight(r + 1, symbol.matrix.RowHeight(r));
        for (int c = 0; c < banded.Columns(); ++c) banded.SetDark(r + 1, c, symbol.matrix.Dark(r, c));
    }
    EncodedSymbol withBand = symbol;
    withBand.matrix = banded;
    Placement at;
    at.moduleSize = 3;
    symtest::Scene scene = symtest::Render(withBand, at);
    for (const int mode : {1, 2}) {  // mode 1: no second reading; mode 2: with it
        const Pdf417Options options = {1, mode, 0, 2, 0, 0, 2};
        Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
        symtest::Image image = scene.image;
        const int count = decoder.Decode(image);
        EXPECT_EQ(count, mode == 2 ? 1 : 0) << "mode " << mode;
        if (count == 1) {
            EXPECT_EQ(decoder.Text(), symbol.text);
        }
    }
}

// Symbols across the range of shapes: every error-correction level, 1 to 30
// data columns, 3 to 90 rows, two-sided and compact, in the four orientations.
struct ShapeCase {
    int columns;
    int rows;
    int level;
    bool compact;
    double moduleSize;
    double angle;
};

// Upper-case text packs two characters per codeword; the text fills about
// half of the data codewords that the shape leaves after error correction.
std::string TextFor(const ShapeCase& c) {
    const int dataCodewords = c.columns * c.rows - (2 << c.level) - 1;
    std::string text;
    for (int i = 0; i < std::max(1, dataCodewords); ++i) text += static_cast<char>('A' + (i * 7 + c.rows) % 26);
    return text;
}

class SymbolShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SymbolShapes, DecodeWithTheirDimensions) {
    const ShapeCase c = GetParam();
    SymbolSpec spec;
    spec.symbology = c.compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
    spec.data = TextFor(c);
    spec.option1 = c.level;
    spec.option2 = c.columns;
    spec.option3 = c.rows;
    const EncodedSymbol symbol = symtest::Encode(spec);
    ASSERT_EQ(symbol.matrix.Rows(), c.rows);
    Placement at;
    at.moduleSize = c.moduleSize;
    at.quietZone = 2;
    at.angleDegrees = c.angle;
    // A square scene that holds the symbol at any angle: a low symbol turned
    // on its side would otherwise give an image too narrow to be searched.
    symtest::Effects fx;
    fx.width = fx.height = static_cast<int>(
        std::hypot(symbol.matrix.Columns() + 4, symbol.matrix.Height() + 4) * c.moduleSize) + 8;
    fx.blurSigma = 0.1 * c.moduleSize;
    fx.noiseSigma = 2;
    symtest::Scene scene = symtest::Render({{symbol, at}}, fx);
    const Pdf417Options options = {1, 2, 0, 2, 0, 0, 2};
    Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
    ASSERT_EQ(decoder.Decode(scene.image), 1) << decoder.Result()->message;
    EXPECT_EQ(decoder.Text(), symbol.text);
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_EQ(view.dataColumns, c.columns);
    EXPECT_EQ(view.rows, c.rows);
    EXPECT_EQ(view.ecLevel, c.level);
    EXPECT_EQ(view.correctedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Renders, SymbolShapes,
                         ::testing::Values(ShapeCase{1, 90, 4, false, 2, 0}, ShapeCase{30, 3, 1, false, 2, 0},
                                           ShapeCase{5, 3, 0, false, 3, 270},ShapeCase{30, 30, 8, false, 2, 90},
                                           ShapeCase{9, 40, 7, false, 2, 180}, ShapeCase{13, 25, 6, false, 2.5, 15},
                                           ShapeCase{30, 12, 5, false, 2, 0}, ShapeCase{4, 10, 2, true, 3, 180},
                                           ShapeCase{2, 12, 3, true, 3, 90}, ShapeCase{12, 30, 6, true, 2, 270}));

// A module matrix of the reference encoder as a renderable symbol: rows
// three modules high, as the encoder draws them.
EncodedSymbol Renderable(const pdf417test::ModuleMatrix& modules, const std::string& text) {
    EncodedSymbol symbol;
    symbol.matrix = symtest::ModuleMatrix(modules.rows, modules.width);
    for (int r = 0; r < modules.rows; ++r) {
        symbol.matrix.SetRowHeight(r, 3);
        for (int m = 0; m < modules.width; ++m) symbol.matrix.SetDark(r, m, modules.Dark(r, m));
    }
    symbol.text = text;
    return symbol;
}

// Each segment of a structured-append set reports its own data; the control
// block that follows the data adds nothing to the text.
TEST(Decoding, MacroSymbolsReportTheirSegmentData) {
    for (int index = 1; index <= 3; ++index) {
        pdf417test::EncodeRequest request;
        request.data = "Segment " + std::to_string(index) + " of a macro set";
        request.segmentIndex = index;
        request.segmentCount = 3;
        request.level = 2;
        request.columns = 4;
        const EncodedSymbol symbol = Renderable(pdf417test::EncodePdf417(request), request.data);
        Placement at;
        at.moduleSize = 3;
        at.angleDegrees = 90.0 * index;
        symtest::Scene scene = symtest::Render(symbol, at);
        Decoder decoder(scene.image.Height(), scene.image.Width());
        ASSERT_EQ(decoder.Decode(scene.image), 1) << index;
        EXPECT_EQ(decoder.Text(), request.data);
    }
}

// One decoder reads a series of images: columns it read for the scan lines
// of one image must not stand in for those of the next, which holds another
// symbol at the same place.
TEST(Decoding, EachImageOfASeriesIsReadAfresh) {
    const Pdf417Options options = {1, 0, 0, 2, 0, 0, 4};
    Decoder decoder(1000, 1000, &options);
    const double angles[] = {90, 270, 90};
    for (int index = 0; index < 3; ++index) {
        const EncodedSymbol symbol = Symbol("Image " + std::to_string(index) + " of a series", 3, 2);
        Placement at;
        at.moduleSize = 3;
        at.angleDegrees = angles[index];
        symtest::Scene scene = symtest::Render(symbol, at);
        ASSERT_EQ(decoder.Decode(scene.image), 1) << index;
        EXPECT_EQ(decoder.Text(), symbol.text) << index;
    }
}

// Codewords swapped in the module matrix: a codeword of the row below is of
// another cluster and reads as an erasure; one of another column in the same
// row is a valid codeword in the wrong place, an error.
struct DamageCase {
    int erasures;
    int substitutions;
    int code;
    const char* message;
    int correctedCount;
};

class Damage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damage, ReportsCorrectionOrItsFailure) {
    const DamageCase c = GetParam();
    const EncodedSymbol clean = Symbol("Damaged symbols tell how much was corrected, 0123456789", 4, 2);
    EncodedSymbol damaged = clean;
    const auto copyCodeword = [&](int toRow, int toColumn, int fromRow, int fromColumn) {
        for (int m = 0; m < 17; ++m) {
            damaged.matrix.SetDark(toRow, 17 * (toColumn + 1) + m, clean.matrix.Dark(fromRow, 17 * (fromColumn + 1) + m));
        }
    };
    int row = 0;
    for (int i = 0; i < c.erasures; ++i, ++row) copyCodeword(row, 1 + i % 4, row + 1, 1 + i % 4);
    for (int i = 0; i < c.substitutions; ++i, ++row) copyCodeword(row, 1 + i % 4, row, 1 + (i + 1) % 4);
    ASSERT_LT(row, clean.matrix.Rows());
    Placement at;
    at.moduleSize = 3;
    symtest::Scene scene = symtest::Render(damaged, at);
    Decoder decoder(scene.image.Height(), scene.image.Width());
    EXPECT_EQ(decoder.Decode(scene.image), c.code == 0 ? 1 : 0);
    const Pdf417ResultView& view = *decoder.Result();
    EXPECT_EQ(view.code, c.code);
    EXPECT_STREQ(view.message, c.message);
    EXPECT_EQ(view.located, 1);
    EXPECT_EQ(view.correctedCount, c.correctedCount);
    EXPECT_EQ(decoder.Info()->code, c.code);
    if (c.code == 0) {
        EXPECT_EQ(decoder.Text(), clean.text);
    }
    // Without grading, a reading stops at the erasure limit; with grading it
    // reads every codeword. Both report the same failure.
    Pdf417Options options = {1, 0, 0, 2, 0, 0, 0};
    Decoder plain(scene.image.Height(), scene.image.Width(), &options);
    options.grading = 1;
    Decoder graded(scene.image.Height(), scene.image.Width(), &options);
    plain.Decode(scene.image);
    graded.Decode(scene.image);
    EXPECT_EQ(plain.Result()->code, graded.Result()->code);
    EXPECT_EQ(plain.Result()->correctedCount, graded.Result()->correctedCount);
    EXPECT_EQ(plain.Result()->quality.unusedErrorCorrection, graded.Result()->quality.unusedErrorCorrection);
}

// Level 2 has 8 error-correction codewords: erasures are refused from 6 on,
// and 2 erasures take 2 of them, leaving room for 3 errors.
INSTANTIATE_TEST_SUITE_P(LevelTwo, Damage,
                         ::testing::Values(DamageCase{2, 2, 0, "OK", 4}, DamageCase{5, 0, 0, "OK", 5},
                                           DamageCase{6, 0, -7, "Erasures Limit Error", 8},
                                           DamageCase{0, 6, -8, "RS Correction Error", -1}));

// A symbol that is read and corrected but carries an ECI is refused by the
// data interpretation.
TEST(Decoding, EciSymbolIsAnEncodationError) {
    SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = "\xC3\xA9t\xC3\xA9";
    spec.eci = 26;
    spec.option1 = 2;
    spec.option2 = 3;
    Placement at;
    at.moduleSize = 3;
    symtest::Scene scene = symtest::Render(symtest::Encode(spec), at);
    Decoder decoder(scene.image.Height(), scene.image.Width());
    EXPECT_EQ(decoder.Decode(scene.image), 0);
    EXPECT_EQ(decoder.Result()->code, -9);
    EXPECT_STREQ(decoder.Result()->message, "Char Encodation Error");
    EXPECT_EQ(decoder.Result()->located, 1);
    EXPECT_EQ(decoder.Result()->text, nullptr);
    EXPECT_STREQ(decoder.Info()->message, "Char Encodation Error");
}

// Symbols of other families, with their bars and finder patterns, are no
// PDF417 symbol.
TEST(Decoding, OtherSymbologiesGiveNoResult) {
    for (const int symbology : {BARCODE_CODE128, BARCODE_QRCODE, BARCODE_DATAMATRIX, BARCODE_AZTEC, BARCODE_MICROPDF417}) {
        SymbolSpec spec;
        spec.symbology = symbology;
        spec.data = "Not a PDF417 symbol 12345";
        Placement at;
        at.moduleSize = 3;
        at.quietZone = 10;
        symtest::Effects fx;
        fx.noiseSigma = 2;
        symtest::Scene scene = symtest::Render(symtest::Encode(spec), at, fx);
        Decoder decoder(scene.image.Height(), scene.image.Width());
        EXPECT_EQ(decoder.Decode(scene.image), 0) << symbology;
        EXPECT_EQ(decoder.Result()->text, nullptr) << symbology;
    }
}

}  // namespace
