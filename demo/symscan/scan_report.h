// symscan's output lines.
#pragma once

#include <string>

#include "scanned_symbol.h"

namespace symscan {

// Text safe to print on one line: backslash, tab, line feed and carriage
// return as \\ \t \n \r, other control characters and bytes that are not
// part of valid UTF-8 as \xNN; valid UTF-8 as it is.
std::string EscapeText(const std::string& text);

// A JSON string literal (quotes included). Valid UTF-8 is kept; a byte that
// is not is taken as the ISO 8859-1 character of that value.
std::string JsonString(const std::string& text);

// file TAB symbology TAB escaped text TAB status words (comma-separated).
std::string TextLine(const std::string& file, const ScannedSymbol& symbol);

// One JSON object: file, symbology, identifier, text, corners ([x, y]
// pairs), status words, corrected codewords (when the family counts them)
// and grades (when graded).
std::string JsonLine(const std::string& file, const ScannedSymbol& symbol);

}  // namespace symscan
