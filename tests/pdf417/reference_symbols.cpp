/*
 * Encodes PDF417 and CC-C composite symbols with libzint and copies them into ModuleMatrix grids,
 * one bool per module, from zint's bit-packed rows. ShapeOf derives the data columns from the row
 * width and the level from a left row indicator. ReadCodewords then reads each data column through
 * the decoder's own pattern lookup, so the tests see codewords as the decoder classifies them. A
 * refused encoding gives a zero-row matrix, which callers check first.
 */
#include "pdf417/reference_symbols.h"

#include <zint.h>

#include <cstring>
#include <memory>

#include "linear/pdf417family/pattern_lookup.h"

namespace pdf417test {
namespace {

using symdec::pdf417family::EntryCluster;
using symdec::pdf417family::EntryValue;
using symdec::pdf417family::kInvalidPattern;
using symdec::pdf417family::LookupPattern;

using SymbolPtr = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// zint packs eight modules per byte, lowest bit first: column 10 is bit 2 of byte 1.
bool ModuleSet(const zint_symbol& symbol, int row, int column) {
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

ModuleMatrix MatrixOf(const zint_symbol& symbol, int firstRow, int rowCount, int firstColumn, int width) {
    ModuleMatrix matrix;
    matrix.rows = rowCount;
    matrix.width = width;
    for (int r = 0; r < rowCount; ++r) {
        std::vector<bool> row(static_cast<size_t>(width));
        for (int c = 0; c < width; ++c) row[static_cast<size_t>(c)] = ModuleSet(symbol, firstRow + r, firstColumn + c);
        matrix.dark.push_back(std::move(row));
    }
    return matrix;
}

// The start pattern 8 1 1 1 1 1 1 3 as modules.
bool StartPatternAt(const zint_symbol& symbol, int row, int column) {
    static const char kStart[] = "11111111010101000";
    // With fewer than 17 modules left in the row there is no match, so callers may try every
    // column up to the width.
    if (column + 17 > symbol.width) return false;
    for (int i = 0; i < 17; ++i) {
        if (ModuleSet(symbol, row, column + i) != (kStart[i] == '1')) return false;
    }
    return true;
}

}  // namespace

ModuleMatrix EncodePdf417(const EncodeRequest& request) {
    SymbolPtr symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = request.compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
    symbol->option_1 = request.level;
    symbol->option_2 = request.columns;
    symbol->option_3 = request.rows;
    symbol->input_mode = DATA_MODE;
    symbol->eci = request.eci;
    if (request.segmentCount > 0) {
        symbol->structapp.index = request.segmentIndex;
        symbol->structapp.count = request.segmentCount;
    }
    const int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(request.data.data()),
                                      static_cast<int>(request.data.size()));
    // Only results at or above ZINT_ERROR refuse; warnings below it still give a matrix.
    if (error >= ZINT_ERROR) return {};
    return MatrixOf(*symbol, 0, symbol->rows, 0, symbol->width);
}

ModuleMatrix EncodeCompositeC(const std::string& linear, const std::string& composite) {
    SymbolPtr symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_GS1_128_CC;
    symbol->option_1 = 3;  // CC-C
    symbol->input_mode = GS1_MODE;
    // The GS1-128 data goes into zint's primary field, cut to leave room for its terminating zero;
    // the composite data is the encoded input.
    std::strncpy(symbol->primary, linear.c_str(), sizeof symbol->primary - 1);
    const int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(composite.data()),
                                      static_cast<int>(composite.size()));
    if (error >= ZINT_ERROR) return {};
    int first = -1;
    for (int c = 0; c < symbol->width && first < 0; ++c) {
        if (StartPatternAt(*symbol, 0, c)) first = c;
    }
    if (first < 0) return {};
    // Rows count while each begins with a start pattern at the same column; the first row without
    // one ends the component.
    int rows = 0;
    while (rows < symbol->rows && StartPatternAt(*symbol, rows, first)) ++rows;
    // The component ends with its stop pattern's final one-module bar.
    int end = symbol->width;
    while (end > first && !ModuleSet(*symbol, 0, end - 1)) --end;
    return MatrixOf(*symbol, 0, rows, first, end - first);
}

int ReadCodeword(const ModuleMatrix& matrix, int row, int column) {
    // Codewords follow the 17-module start pattern, 17 modules each: the left indicator (column 0)
    // at module 17, data column 2 at module 51.
    const int first = 17 * (column + 1);
    if (first + 17 > matrix.width) return -1;
    int pattern = 0;
    for (int m = 1; m < 16; ++m) pattern = (pattern << 1) | (matrix.Dark(row, first + m) ? 1 : 0);
    const uint16_t entry = LookupPattern(pattern);
    // Row clusters cycle 0, 3, 6, so row 4 needs cluster 3; a pattern of another cluster reads as
    // -1, like one missing from the table.
    if (entry == kInvalidPattern || EntryCluster(entry) != 3 * (row % 3)) return -1;
    return EntryValue(entry);
}

SymbolShape ShapeOf(const ModuleMatrix& matrix, bool compact) {
    SymbolShape shape;
    shape.rows = matrix.rows;
    // Full symbols: start, left and right indicators, stop (18 modules);
    // compact ones: start, left indicator and a one-module stop bar.
    shape.columns = compact ? (matrix.width - 1) / 17 - 2 : (matrix.width - 1) / 17 - 4;
    if (matrix.rows > 1) {
        const int indicator = ReadCodeword(matrix, 1, 0);  // cluster 3: level and rows mod 3
        // An indicator of 68 gives 68 % 30 = 8 and level 8 / 3 = 2; level stays -1 for a one-row
        // matrix or an unreadable indicator.
        if (indicator >= 0) shape.level = (indicator % 30) / 3;
    }
    return shape;
}

std::vector<int> ReadCodewords(const ModuleMatrix& matrix, const SymbolShape& shape) {
    std::vector<int> codewords;
    // Starting at 1 skips the left indicator; unreadable codewords stay in place as -1, keeping
    // positions aligned.
    for (int r = 0; r < shape.rows; ++r) {
        for (int c = 1; c <= shape.columns; ++c) codewords.push_back(ReadCodeword(matrix, r, c));
    }
    return codewords;
}

}  // namespace pdf417test
