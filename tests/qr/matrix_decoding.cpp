/*
 * Loads a given module matrix into a decoder workspace and runs the matrix decoding path on it. QR
 * Code loading takes the version from the size and builds the fixed patterns before
 * DecodeQrModules. Micro QR loading first reads and unmasks the format bits, and when that returns
 * nonzero, decoding stops with that code.
 */
#include "qr/matrix_decoding.h"

#include "qr/format_information.h"
#include "qr/function_patterns.h"

namespace qrtest {

using namespace symdec::qr;

std::unique_ptr<QrWorkspace> NewWorkspace() { return std::make_unique<QrWorkspace>(); }

namespace {
void Load(QrWorkspace& ws, const Matrix& matrix) {
    ws.size = matrix.size;
    for (int row = 0; row < matrix.size; ++row) {
        for (int column = 0; column < matrix.size; ++column) ws.modules.at(row, column) = matrix.at(row, column);
    }
}
}  // namespace

void LoadQrMatrix(QrWorkspace& ws, const Matrix& matrix) {
    Load(ws, matrix);
    ws.micro = false;
    // The size is 17 + 4 × version, so a 21-module matrix gives version 1.
    ws.version = (matrix.size - 17) / 4;
    BuildFixedPatterns(ws);
}

int LoadMicroMatrix(QrWorkspace& ws, const Matrix& matrix, bool mirrored) {
    Load(ws, mirrored ? Transposed(matrix) : matrix);
    const FormatWord word = DecodeFormatBits(ReadMicroFormatBits(ws.modules) ^ kMicroFormatMask);
    return ApplyMicroFormat(ws, word);
}

int DecodeQrMatrix(QrWorkspace& ws, const Matrix& matrix, VariantRange variants) {
    LoadQrMatrix(ws, matrix);
    return DecodeQrModules(ws, variants);
}

int DecodeMicroMatrix(QrWorkspace& ws, const Matrix& matrix, bool mirrored) {
    const int code = LoadMicroMatrix(ws, matrix, mirrored);
    return code != 0 ? code : DecodeMicroModules(ws);
}

std::u16string TextOf(const QrWorkspace& ws) {
    // Only the first textLength units of the text buffer are taken.
    return std::u16string(ws.text.begin(), ws.text.begin() + ws.textLength);
}

std::u16string Widen(const std::string& bytes) {
    std::u16string text;
    for (unsigned char c : bytes) text.push_back(c);
    return text;
}

}  // namespace qrtest
