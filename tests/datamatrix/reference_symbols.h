// Data Matrix module matrices made by reference encoders, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dmtest {

// A symbol as printed: rows top to bottom, 1 for a dark module.
struct ModuleMatrix {
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> modules;

    uint8_t At(int row, int column) const { return modules[static_cast<size_t>(row * columns + column)]; }
};

struct ZintRequest {
    std::string data;
    int sizeOption = 0;  // 0 automatic, 1 .. 24 squares, 25 .. 30 rectangles (table order)
    int inputMode = 0;   // zint input mode (DATA_MODE, GS1_MODE, ...)
    int eci = 0;
    bool squareOnly = false;
    bool readerInit = false;
    int appendIndex = 0;  // structured append, 1-based; off when appendCount is 0
    int appendCount = 0;
    std::string appendId = {};  // zint form: two 3-digit bytes, e.g. "004239"
};

// Encodes with libzint; fails the current test (and returns an empty
// matrix) when zint refuses.
ModuleMatrix EncodeZint(const ZintRequest& request);

// Copies a symbol into a decoder module matrix (row 0 the bottom row, rows of
// `stride` bytes); `mirrored` stores it as a mirrored image reads, transposed.
void ToDecoderMatrix(const ModuleMatrix& symbol, uint8_t* matrix, int stride, bool mirrored = false);

// Fixtures written by generate_dmtxwrite_fixtures.py: the symbol and the
// codeword list printed by dmtxwrite.
struct EncoderFixture {
    std::string name;
    ModuleMatrix symbol;
    std::vector<uint8_t> codewords;  // data then check codewords, as the encoder listed them
    std::string text;                // the encoded message
};
std::vector<EncoderFixture> LoadEncoderFixtures(const std::string& path);

}  // namespace dmtest
