// Format information: error-correction level and mask of a QR Code symbol,
// symbol number and mask of a Micro QR symbol, each protected by a BCH(15,5)
// code that corrects up to three bit errors.
#pragma once

#include "qr/workspace.h"

namespace symdec::qr {

inline constexpr unsigned kQrFormatMask = 0x5412;
inline constexpr unsigned kMicroFormatMask = 0x4445;

struct FormatWord {
    int data = -1;    // the 5 data bits, -1 when undecodable
    int errors = -1;  // bits corrected, -1 when undecodable
    unsigned codeword = 0;
    unsigned read = 0;  // the bits decoded
};

// Decodes 15 read bits (the mask already removed).
FormatWord DecodeFormatBits(unsigned bits);

// Reads both copies of a QR Code symbol's format information from
// workspace.modules; variant 1 first transposes the matrix (mirror image).
// Sets level, mask and the format fields. Returns 0, or 3 when both copies
// are undecodable.
int ReadFormat(QrWorkspace& workspace, int variant);

// Micro QR: the 15 bits around the finder pattern, least significant first
// down column 8 from row 1 to row 8, then along row 8 from column 7 to 1.
unsigned ReadMicroFormatBits(const ModuleGrid& modules);

// Takes version, size, level and mask of a Micro QR symbol from its decoded
// format word. Returns 0, or 3 when the word is undecodable.
int ApplyMicroFormat(QrWorkspace& workspace, const FormatWord& word);

}  // namespace symdec::qr
