/*
 * Creates a zint symbol from an EncodeRequest, encodes the data and unpacks zint's bit-packed rows
 * into a byte-per-module matrix; the matrix stays empty (size 0) when zint reports an error or the
 * result is not square.
 */
#include "aztec/reference_symbols.h"

#include <zint.h>

namespace aztest {

ModuleMatrix Encode(const EncodeRequest& request) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = request.rune ? BARCODE_AZRUNE : BARCODE_AZTEC;
    symbol->option_1 = request.eccLevel > 0 ? request.eccLevel : -1;
    symbol->option_2 = request.size;
    symbol->input_mode = request.gs1 ? GS1_MODE : DATA_MODE;
    symbol->eci = request.eci;
    ModuleMatrix matrix;
    const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(request.data.data()),
                                      static_cast<int>(request.data.size()));
    if (error < ZINT_ERROR && symbol->rows == symbol->width) {
        matrix.size = symbol->width;
        matrix.dark.resize(static_cast<size_t>(matrix.size * matrix.size));
        // Each zint row packs 8 modules per byte, column x at bit x & 7 of byte x >> 3; e.g. x =
        // 10 reads bit 2 of byte 1.
        for (int y = 0; y < matrix.size; ++y)
            for (int x = 0; x < matrix.size; ++x)
                matrix.dark[static_cast<size_t>(y * matrix.size + x)] = (symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1;
    }
    ZBarcode_Delete(symbol);
    return matrix;
}

}  // namespace aztest
