/*
 * Checks Encode, which turns a SymbolSpec into an EncodedSymbol holding a module matrix,
 * ground-truth text, a primary text and a human-readable text. The tests cover the matrix shape
 * and total height for matrix, linear, stacked and four-state symbologies. They also check chosen
 * modules and row heights, texts after GS1 and escape processing, ExpectedText on its own, and the
 * std::runtime_error thrown for input the encoder refuses.
 */
#include <gtest/gtest.h>
#include <zint.h>

#include <stdexcept>

#include "support/symbol_encoder.h"

namespace symtest {
namespace {

// Expected Rows and Columns, and the total Height in module units. Height differs from rows where
// rows are taller than one module.
struct MatrixCase {
    SymbolSpec spec;
    int rows;
    int columns;
    double height;
};

TEST(Encode, ModuleMatricesHaveTheSymbolsShape) {
    // Linear codes give one row whose height is the bar height: 50 for EAN, or the spec's 20 for
    // Code 128. PDF417 gives 6 rows of 3 modules, totalling 18. The four-state code gives 3 rows
    // of 3, 2 and 3, totalling 8.
    const MatrixCase cases[] = {
        {{.symbology = BARCODE_DATAMATRIX, .data = "Hello"}, 12, 12, 12},
        {{.symbology = BARCODE_DATAMATRIX, .data = "Hello", .option3 = DM_SQUARE}, 12, 12, 12},
        {{.symbology = BARCODE_DATAMATRIX, .data = "12345678", .option2 = 25}, 8, 18, 8},  // 8x18 rectangle
        {{.symbology = BARCODE_QRCODE, .data = "Hello"}, 21, 21, 21},
        {{.symbology = BARCODE_QRCODE, .data = "A", .option2 = 40}, 177, 177, 177},
        {{.symbology = BARCODE_MICROQR, .data = "12345"}, 11, 11, 11},
        {{.symbology = BARCODE_AZTEC, .data = "Hello"}, 15, 15, 15},
        {{.symbology = BARCODE_EANX, .data = "590123412345"}, 1, 95, 50},
        {{.symbology = BARCODE_CODE128, .data = "Hello", .height = 20}, 1, 90, 20},
        {{.symbology = BARCODE_PDF417, .data = "Hello"}, 6, 103, 18},
        {{.symbology = BARCODE_USPS_IMAIL, .data = "01234567094987654321"}, 3, 129, 8},
    };
    for (const auto& c : cases) {
        // This tags any failure with the symbology's numeric constant.
        SCOPED_TRACE(c.spec.symbology);
        const EncodedSymbol s = Encode(c.spec);
        EXPECT_EQ(s.matrix.Rows(), c.rows);
        EXPECT_EQ(s.matrix.Columns(), c.columns);
        EXPECT_DOUBLE_EQ(s.matrix.Height(), c.height);
    }
}

TEST(Encode, ReadsModulesInPlace) {
    // Data Matrix: solid left edge and bottom row, alternating top row from dark.
    const ModuleMatrix dm = Encode({.symbology = BARCODE_DATAMATRIX, .data = "Hello"}).matrix;
    // 12 is the Data Matrix size given for "Hello" in the shape table.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(dm.Dark(i, 0));
        EXPECT_TRUE(dm.Dark(11, i));
        EXPECT_EQ(dm.Dark(0, i), i % 2 == 0);
    }
    // Four-state code rows: ascenders 3, tracker 2, descenders 3 modules high.
    const ModuleMatrix imb = Encode({.symbology = BARCODE_USPS_IMAIL, .data = "01234567094987654321"}).matrix;
    EXPECT_DOUBLE_EQ(imb.RowHeight(0), 3.0);
    EXPECT_DOUBLE_EQ(imb.RowHeight(1), 2.0);
    // Bars stand in even columns with spaces between them, and every bar has the tracker part, so
    // each even column's middle row is dark.
    for (int c = 0; c < imb.Columns(); c += 2) EXPECT_TRUE(imb.Dark(1, c));
}

TEST(Encode, GroundTruthTexts) {
    const EncodedSymbol ean = Encode({.symbology = BARCODE_EANX, .data = "590123412345"});
    EXPECT_EQ(ean.text, "590123412345");
    // The human-readable text adds the check digit, 7, to the 12 digits given.
    EXPECT_EQ(ean.humanReadable, "5901234123457");

    const EncodedSymbol gs1 =
        Encode({.symbology = BARCODE_GS1_128, .data = "[01]09501101020917[10]AB12[3103]000123[21]X", .inputMode = GS1_MODE});
    // The brackets are dropped and the AIs are joined. A GS (0x1D) follows only the
    // variable-length AI 10: the fixed-length 01 and 3103 need no separator, and the last field
    // needs none.
    EXPECT_EQ(gs1.text, "0109501101020917" "10AB12\x1D" "3103000123" "21X");

    const EncodedSymbol composite = Encode({.symbology = BARCODE_GS1_128_CC, .data = "[10]ABC[4300]X",
                                            .option1 = 1, .inputMode = GS1_MODE, .primary = "[01]09501101020917"});
    // text comes from the 2D component's data, and primaryText comes from the linear part given in
    // primary.
    EXPECT_EQ(composite.text, "10ABC\x1D" "4300X");
    EXPECT_EQ(composite.primaryText, "0109501101020917");

    const EncodedSymbol escaped = Encode({.symbology = BARCODE_CODE128, .data = "A\\GB\\x41\\\\\\d065", .inputMode = ESCAPE_MODE});
    EXPECT_EQ(escaped.text, "A\x1D" "BA\\A");

    // The string is built with an explicit length of 3, so the NUL in the middle is kept and must
    // come back in text.
    const std::string binary("a\0b", 3);
    EXPECT_EQ(Encode({.symbology = BARCODE_DATAMATRIX, .data = binary}).text, binary);
    // With GS1PARENS_MODE, parentheses stand in place of brackets around AIs.
    EXPECT_EQ(ExpectedText("(90)AB(91)C", GS1_MODE | GS1PARENS_MODE), "90AB\x1D" "91C");
    EXPECT_EQ(ExpectedText("\\u20AC", UNICODE_MODE | ESCAPE_MODE), "\xE2\x82\xAC");
}

TEST(Encode, RefusedInputThrows) {
    // EAN accepts digits only. AI 01 needs 14 digits, so "12" is refused.
    EXPECT_THROW(Encode({.symbology = BARCODE_EANX, .data = "ABC"}), std::runtime_error);
    EXPECT_THROW(Encode({.symbology = BARCODE_GS1_128, .data = "[01]12", .inputMode = GS1_MODE}), std::runtime_error);
}

}  // namespace
}  // namespace symtest
