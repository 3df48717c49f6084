/*
 * Helpers that build reference Data Matrix symbols for the tests. A symbol can be encoded through
 * zint from a request, written into the decoder's module layout, or read from a fixture text file
 * of names, hex messages, codewords and module matrices.
 */
#include "datamatrix/reference_symbols.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace dmtest {

ModuleMatrix EncodeZint(const ZintRequest& request) {
    // The custom deleter frees the zint symbol on both the failure and the success return.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_DATAMATRIX;
    symbol->option_2 = request.sizeOption;
    symbol->option_3 = request.squareOnly ? DM_SQUARE : 0;
    symbol->input_mode = request.inputMode;
    symbol->eci = request.eci;
    if (request.readerInit) symbol->output_options |= READER_INIT;
    if (request.appendCount > 0) {
        symbol->structapp.index = request.appendIndex;
        symbol->structapp.count = request.appendCount;
        // At most sizeof id - 1 bytes are copied, so this call never writes the id's last byte.
        std::strncpy(symbol->structapp.id, request.appendId.c_str(), sizeof symbol->structapp.id - 1);
    }
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(request.data.data()),
                                       static_cast<int>(request.data.size()));
    // Status values below ZINT_ERROR are warnings and still give a symbol. A real failure records
    // a non-fatal test failure and returns an empty matrix with no rows.
    if (status >= ZINT_ERROR) {
        ADD_FAILURE() << "zint refused \"" << request.data << "\": " << symbol->errtxt;
        return {};
    }
    ModuleMatrix matrix;
    matrix.rows = symbol->rows;
    matrix.columns = symbol->width;
    matrix.modules.resize(static_cast<size_t>(matrix.rows * matrix.columns));
    for (int r = 0; r < matrix.rows; ++r) {
        for (int c = 0; c < matrix.columns; ++c) {
            // zint packs one bit per module, column c being bit c & 7 of byte c >> 3; column 10,
            // for example, is bit 2 of byte 1.
            matrix.modules[static_cast<size_t>(r * matrix.columns + c)] =
                (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
        }
    }
    return matrix;
}

// Writes the modules bottom row first, so with 10 rows, symbol row 0 lands in decoder row 9. When
// mirrored, rows and columns are swapped, with index c * stride + row, so stride must then cover
// the symbol's row count.
void ToDecoderMatrix(const ModuleMatrix& symbol, uint8_t* matrix, int stride, bool mirrored) {
    for (int r = 0; r < symbol.rows; ++r) {
        for (int c = 0; c < symbol.columns; ++c) {
            const int row = symbol.rows - 1 - r;
            const int index = mirrored ? c * stride + row : row * stride + c;
            matrix[index] = symbol.At(r, c);
        }
    }
}

// Parses a line-keyed file in which a "symbol" line opens a new fixture. The "message",
// "codewords" and "matrix" lines fill in the most recent one, so each of them must follow a symbol
// line.
std::vector<EncoderFixture> LoadEncoderFixtures(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<EncoderFixture> fixtures;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "symbol") {
            fixtures.emplace_back();
            fields >> fixtures.back().name;
        } else if (key == "message") {
            std::string hex;
            fields >> hex;
            // Each pair of hex digits becomes one byte of the text; a final unpaired digit is
            // dropped.
            for (size_t i = 0; i + 1 < hex.size(); i += 2) {
                fixtures.back().text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
        } else if (key == "codewords") {
            int value;
            while (fields >> value) fixtures.back().codewords.push_back(static_cast<uint8_t>(value));
        } else if (key == "matrix") {
            ModuleMatrix& m = fixtures.back().symbol;
            fields >> m.rows >> m.columns;
            // The matrix rows follow on the next m.rows lines of the file, with '1' for a dark
            // module and any other character for light.
            for (int r = 0; r < m.rows && std::getline(in, line); ++r) {
                for (int c = 0; c < m.columns; ++c) m.modules.push_back(line[static_cast<size_t>(c)] == '1' ? 1 : 0);
            }
        }
    }
    return fixtures;
}

}  // namespace dmtest
