// Module matrices of QR Code and Micro QR symbols drawn by the reference
// encoder (libzint, in process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrtest {

struct SymbolRequest {
    bool micro = false;
    int version = 0;  // 0: smallest that fits
    int level = 0;    // 1..4 for L, M, Q, H; 0: encoder default
    int mask = -1;    // -1: encoder's choice
    std::string data;
    int inputMode = 0;  // zint input mode (binary by default)
    int eci = 0;
    int structuredAppendCount = 0;  // >= 2 adds a Structured Append header
};

// Square matrix, 1 dark, row-major.
struct Matrix {
    int size = 0;
    std::vector<uint8_t> modules;
    uint8_t at(int row, int column) const { return modules[static_cast<size_t>(row * size + column)]; }
    uint8_t& at(int row, int column) { return modules[static_cast<size_t>(row * size + column)]; }
};

// Draws the symbol; fails the calling test (and returns an empty matrix) when
// the encoder refuses the request.
Matrix EncodeReference(const SymbolRequest& request);

Matrix Transposed(const Matrix& matrix);

}  // namespace qrtest
