// Encoding test symbols in-process with libzint, with the text a decoder is
// expected to report.
#pragma once

#include <string>

#include "support/module_matrix.h"

namespace symtest {

// What to encode; the fields mirror libzint's symbol record. Symbology
// numbers and input modes are libzint's (BARCODE_QRCODE, GS1_MODE,
// ESCAPE_MODE, ... from <zint.h>).
struct SymbolSpec {
    int symbology = 0;
    std::string data{};  // may hold any bytes, NUL included
    int option1 = -1;  // libzint defaults
    int option2 = 0;
    int option3 = 0;
    int inputMode = 0;  // DATA_MODE
    int eci = 0;
    std::string primary{};  // linear component of composite symbols
    float height = 0.0f;  // bar height of 1-D symbols in modules; 0 = libzint's default
};

// An encoded symbol: its modules and its ground truth.
//
// `text` is the data as a decoder reports it, before any symbology identifier:
// - GS1 input ("[01]09501101020917[10]AB", or "(01)..." with GS1PARENS_MODE)
//   becomes the AI digits and data, with a GS (0x1D) after every element
//   string that is not last and whose AI does not start with one of the
//   predefined-length prefixes 00-04, 11-20, 31-36, 41; no leading GS;
// - escape sequences of ESCAPE_MODE input (\G, \xNN, \d255, \u20AC, ...) are
//   replaced by the bytes they stand for (\u as UTF-8);
// - otherwise the input bytes as given (with an ECI, still the input bytes,
//   as UTF-8 when the input was UTF-8).
// Check digits a symbology adds are not in `text`; `humanReadable` is
// libzint's human-readable text, which has them (e.g. "5901234123457" for
// EAN-13 input "590123412345", "*ABC*" for Code 39, "01234565" for UPC-E).
// Families map these to their own reporting forms.
//
// A hand-built symbol is a matrix with whatever text the test expects.
struct EncodedSymbol {
    SymbolSpec spec{};
    ModuleMatrix matrix{};
    std::string text{};
    std::string primaryText{};  // `primary` converted like `text`
    std::string humanReadable{};
};

// Encodes with libzint; throws std::runtime_error with libzint's message
// when libzint refuses the input (warnings are accepted).
EncodedSymbol Encode(const SymbolSpec& spec);

// The expected decoded text of a libzint input (see EncodedSymbol::text).
std::string ExpectedText(const std::string& input, int inputMode);

}  // namespace symtest
