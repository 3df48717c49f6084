// Row-indicator analysis on symbols whose indicators are redrawn.
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>

#include "linear/pdf417family/cluster_tables.h"
#include "pdf417/pdf417_decoder.h"
#include "support/renderer.h"

namespace {

using pdf417test::Decoder;

// Redraws codeword `column` (0: left indicator, columns + 1: right one) of a
// symbol row with `value` in the row's cluster.
void DrawCodeword(symtest::ModuleMatrix& matrix, int row, int column, int value) {
    const uint32_t widths = symdec::pdf417family::kClusterWidths[static_cast<size_t>(row % 3)][static_cast<size_t>(value)];
    int module = 17 * (column + 1);
    for (int element = 0; element < 8; ++element) {
        const int width = static_cast<int>((widths >> (4 * (7 - element))) & 0xF);
        for (int m = 0; m < width; ++m) matrix.SetDark(row, module++, element % 2 == 0);
    }
}

// The indicator values of a symbol row claiming `rows`, `columns`, `level`.
void DrawIndicators(symtest::ModuleMatrix& matrix, int row, int rows, int columns, int level) {
    const int group = 30 * (row / 3);
    const int rowPart = (rows - 1) / 3, levelPart = 3 * level + (rows - 1) % 3, columnPart = columns - 1;
    const int left[3] = {rowPart, levelPart, columnPart};
    const int right[3] = {columnPart, rowPart, levelPart};
    DrawCodeword(matrix, row, 0, group + left[row % 3]);
    DrawCodeword(matrix, row, columns + 1, group + right[row % 3]);
}

symtest::EncodedSymbol Wide() {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = "Thirty columns";
    spec.option1 = 0;
    spec.option2 = 30;
    spec.option3 = 3;
    return symtest::Encode(spec);
}

// Renders and decodes a symbol; the decoder keeps the results.
struct Decoded {
    std::unique_ptr<Decoder> decoder;
    int count = 0;
};

Decoded Decode(const symtest::EncodedSymbol& symbol, double moduleSize = 2) {
    symtest::Placement at;
    at.moduleSize = moduleSize;
    symtest::Scene scene = symtest::Render(symbol, at);
    Decoded result;
    result.decoder = std::make_unique<Decoder>(scene.image.Height(), scene.image.Width());
    result.count = result.decoder->Decode(scene.image);
    return result;
}

TEST(RowIndicators, MoreThan927CodewordsAreRefused) {
    symtest::EncodedSymbol symbol = Wide();
    ASSERT_EQ(Decode(symbol).count, 1);  // as drawn: 3 rows of 30 columns
    for (int r = 0; r < symbol.matrix.Rows(); ++r) DrawIndicators(symbol.matrix, r, 31, 30, 0);
    const Decoded refused = Decode(symbol);
    EXPECT_EQ(refused.count, 0);
    EXPECT_EQ(refused.decoder->Result()->code, -12);
    EXPECT_STREQ(refused.decoder->Result()->message, "Not Found Indicators");
}

// With unreadable left indicators the right ones still give the
// dimensions, but no row numbers: the data columns are read with the
// reversed numbering, which fails for an upright symbol.
TEST(RowIndicators, RightIndicatorsAloneGiveTheDimensions) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = "Left indicators spoilt";
    spec.option1 = 2;
    spec.option2 = 4;
    symtest::EncodedSymbol symbol = symtest::Encode(spec);
    // Seven one-module elements and a ten-module space: no codeword.
    for (int r = 0; r < symbol.matrix.Rows(); ++r) {
        for (int m = 0; m < 17; ++m) symbol.matrix.SetDark(r, 17 + m, m < 7 && m % 2 == 0);
    }
    const Decoded decoded = Decode(symbol, 3);
    EXPECT_EQ(decoded.count, 0);
    const Pdf417ResultView& view = *decoded.decoder->Result();
    EXPECT_EQ(view.rows, symbol.matrix.Rows());
    EXPECT_EQ(view.dataColumns, 4);
    EXPECT_EQ(view.ecLevel, 2);
    EXPECT_EQ(view.code, -7);
}

}  // namespace
