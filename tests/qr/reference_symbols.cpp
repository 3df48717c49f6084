/*
 * Draws reference symbols with libzint and turns them into module matrices. EncodeReference copies
 * a SymbolRequest's fields into a zint_symbol and encodes the data. It then unpacks zint's
 * bit-packed rows into one byte per module. Encoder refusals are reported through gtest
 * expectations, not exceptions. Transposed swaps rows and columns of such a matrix.
 */
#include "qr/reference_symbols.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>

namespace qrtest {

Matrix EncodeReference(const SymbolRequest& request) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = request.micro ? BARCODE_MICROQR : BARCODE_QRCODE;
    symbol->option_1 = request.level > 0 ? request.level : -1;
    symbol->option_2 = request.version;
    // Mask m is passed as (m + 1) << 8, so mask 0 gives 0x100 and a mask of -1 gives 0, which
    // leaves the choice to the encoder.
    symbol->option_3 = request.mask >= 0 ? (request.mask + 1) << 8 : 0;
    symbol->input_mode = request.inputMode;
    symbol->eci = request.eci;
    if (request.structuredAppendCount >= 2) {
        symbol->structapp.index = 1;
        symbol->structapp.count = request.structuredAppendCount;
    }
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(request.data.data()),
                                       static_cast<int>(request.data.size()));
    EXPECT_LT(status, ZINT_ERROR) << symbol->errtxt;
    Matrix matrix;
    // On refusal the matrix keeps size 0 and no modules.
    if (status >= ZINT_ERROR) return matrix;
    EXPECT_EQ(symbol->rows, symbol->width);
    matrix.size = symbol->width;
    matrix.modules.resize(static_cast<size_t>(matrix.size * matrix.size));
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) {
            // Each row packs eight modules per byte, least significant bit first: column 10 is bit
            // 2 of byte 1.
            matrix.at(row, column) = (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1;
        }
    }
    return matrix;
}

Matrix Transposed(const Matrix& matrix) {
    Matrix result = matrix;
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) result.at(column, row) = matrix.at(row, column);
    }
    return result;
}

}  // namespace qrtest
