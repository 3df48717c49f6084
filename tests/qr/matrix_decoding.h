// Decoding a given module matrix through the decoder's matrix path, the one
// the image decoder takes once a symbol's grid is sampled.
#pragma once

#include <memory>
#include <string>

#include "qr/matrix_decoder.h"
#include "qr/reference_symbols.h"
#include "qr/workspace.h"

namespace qrtest {

std::unique_ptr<symdec::qr::QrWorkspace> NewWorkspace();

// Loads a QR Code matrix (the version follows from the size) and builds its
// fixed patterns.
void LoadQrMatrix(symdec::qr::QrWorkspace& ws, const Matrix& matrix);
// Loads a Micro QR matrix (transposed when `mirrored`) and takes version,
// level and mask from its format information. Returns 0, or 3 when that is
// undecodable.
int LoadMicroMatrix(symdec::qr::QrWorkspace& ws, const Matrix& matrix, bool mirrored);

// QR Code: the version follows from the size. Returns the decoder's code.
int DecodeQrMatrix(symdec::qr::QrWorkspace& ws, const Matrix& matrix,
                   symdec::qr::VariantRange variants = {0, 1});
// Micro QR: version, level and mask from the format information read off
// the matrix (mirrored when `mirrored`), then the matrix path.
int DecodeMicroMatrix(symdec::qr::QrWorkspace& ws, const Matrix& matrix, bool mirrored = false);

// The whole text built by the decoder, identifier included.
std::u16string TextOf(const symdec::qr::QrWorkspace& ws);
// Widens Latin-1 bytes to UTF-16 units one by one.
std::u16string Widen(const std::string& bytes);

}  // namespace qrtest
