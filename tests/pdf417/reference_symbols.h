// PDF417 symbols from the reference encoder (libzint), as module matrices,
// and their codewords read back through the decoder's pattern lookup.
#pragma once

#include <string>
#include <vector>

namespace pdf417test {

struct EncodeRequest {
    std::string data;
    int level = -1;    // error-correction level 0..8, -1 for the encoder's choice
    int columns = 0;   // data columns, 0 for the encoder's choice
    int rows = 0;      // rows, 0 for the encoder's choice
    bool compact = false;
    int eci = 0;
    int segmentIndex = 0;  // structured append: 1-based index and count (0: none)
    int segmentCount = 0;
};

struct ModuleMatrix {
    int rows = 0;
    int width = 0;  // modules per row
    std::vector<std::vector<bool>> dark;  // [row][module]

    bool Dark(int row, int module) const { return dark[row][module]; }
};

// Encodes a PDF417 (or compact PDF417) symbol; an empty matrix when the
// encoder refuses the request.
ModuleMatrix EncodePdf417(const EncodeRequest& request);

// A GS1-128 symbol with a CC-C composite component: the component's rows
// only (from their start pattern), as a PDF417 module matrix.
ModuleMatrix EncodeCompositeC(const std::string& linear, const std::string& composite);

// Reads the codeword of data column `column` (0 = left row indicator) of a
// symbol row: its value, or -1 when the pattern is not a codeword of the
// row's cluster.
int ReadCodeword(const ModuleMatrix& matrix, int row, int column);

// The symbol's dimensions from its matrix and row indicators.
struct SymbolShape {
    int rows = 0;
    int columns = 0;
    int level = -1;
};
SymbolShape ShapeOf(const ModuleMatrix& matrix, bool compact = false);

// All data-column codewords in reading order (row by row).
std::vector<int> ReadCodewords(const ModuleMatrix& matrix, const SymbolShape& shape);

}  // namespace pdf417test
