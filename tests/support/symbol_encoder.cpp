/*
 * Encodes a SymbolSpec with libzint and turns the result into test ground truth. Encode copies the
 * spec into a libzint record, encodes, unpacks the bit-packed rows and row heights into a
 * ModuleMatrix, and computes the expected decoded text with ExpectedText, which first resolves
 * escape sequences and then rewrites bracketed GS1 input as an element string. Failures surface as
 * std::runtime_error.
 */
#include "support/symbol_encoder.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace symtest {
namespace {

// Lets unique_ptr free the libzint record on every exit from Encode, throws included.
struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Writes the code point as 1 to 4 UTF-8 bytes chosen by range; 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned long codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Replaces libzint's escape sequences by the bytes they stand for.
std::string Unescape(const std::string& in) {
    static const char kSingle[] = "0EabtnvfreGR\\";
    static const char kByte[] = {0x00, 0x04, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1B, 0x1D, 0x1E, '\\'};
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as is.
        if (in[i] != '\\' || i + 1 >= in.size()) {
            out += in[i];
            continue;
        }
        const char kind = in[++i];
        // The letter's position in kSingle indexes kByte; the NUL check stops strchr from matching
        // the terminator, which would index past kByte, so backslash-NUL falls to the throw below.
        if (const char* single = std::strchr(kSingle, kind); single && kind != '\0') {
            out += kByte[single - kSingle];
            continue;
        }
        int digits = 0, base = 0;
        switch (kind) {
            case 'x': digits = 2, base = 16; break;
            case 'd': digits = 3, base = 10; break;
            case 'o': digits = 3, base = 8; break;
            case 'u': digits = 4, base = 16; break;
            case 'U': digits = 6, base = 16; break;
            default: throw std::runtime_error(std::string("unknown escape \\") + kind);
        }
        // All digits must follow the letter: "\x4" at the end throws.
        if (i + digits >= in.size()) throw std::runtime_error("short escape");
        const unsigned long value = std::stoul(in.substr(i + 1, static_cast<size_t>(digits)), nullptr, base);
        i += static_cast<size_t>(digits);
        if (kind == 'u' || kind == 'U') {
            AppendUtf8(out, value);
        } else {
            out += static_cast<char>(value);
        }
    }
    return out;
}

// Element strings whose AI starts with one of these two digits have a
// predefined length and need no FNC1 after them.
bool HasPredefinedLength(const std::string& ai) {
    static const int kPrefixes[] = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34, 35, 36, 41};
    if (ai.size() < 2) return false;
    const int prefix = (ai[0] - '0') * 10 + (ai[1] - '0');
    return std::find(std::begin(kPrefixes), std::end(kPrefixes), prefix) != std::end(kPrefixes);
}

// "[01]09501101020917[10]AB" becomes "0109501101020917" + "10AB" with no GS, since 01 has
// predefined length and 10 is last; "[10]AB[21]X" gives "10AB" GS "21X".
std::string Gs1ElementString(const std::string& bracketed, char open, char close) {
    std::string out;
    size_t i = 0;
    while (i < bracketed.size()) {
        if (bracketed[i] != open) throw std::runtime_error("GS1 data must start each element with an AI");
        const size_t aiEnd = bracketed.find(close, i);
        if (aiEnd == std::string::npos) throw std::runtime_error("unterminated GS1 AI");
        const std::string ai = bracketed.substr(i + 1, aiEnd - i - 1);
        const size_t dataEnd = std::min(bracketed.find(open, aiEnd), bracketed.size());
        out += ai;
        out += bracketed.substr(aiEnd + 1, dataEnd - aiEnd - 1);
        if (dataEnd < bracketed.size() && !HasPredefinedLength(ai)) out += '\x1D';
        i = dataEnd;
    }
    return out;
}

std::vector<double> RowHeights(const zint_symbol& symbol) {
    // libzint leaves the heights of the rows that share the remaining
    // symbol height at 0.
    double fixed = 0.0;
    int shared = 0;
    for (int r = 0; r < symbol.rows; ++r) {
        if (symbol.row_height[r] > 0) {
            fixed += symbol.row_height[r];
        } else {
            ++shared;
        }
    }
    // Shared rows split what the fixed rows leave, at least 1 each: height 50, one fixed row of 10
    // and two shared rows give 20 and 20.
    const double sharedHeight = shared ? std::max(1.0, (symbol.height - fixed) / shared) : 0.0;
    std::vector<double> heights;
    for (int r = 0; r < symbol.rows; ++r)
        heights.push_back(symbol.row_height[r] > 0 ? symbol.row_height[r] : sharedHeight);
    return heights;
}

}  // namespace

std::string ExpectedText(const std::string& input, int inputMode) {
    const std::string plain = (inputMode & ESCAPE_MODE) ? Unescape(input) : input;
    // Escapes are resolved first so GS1 data may be escaped; flag bits outside the mask are
    // ignored when comparing with GS1_MODE.
    if ((inputMode & 0x07) != GS1_MODE || plain.empty()) return plain;
    return (inputMode & GS1PARENS_MODE) ? Gs1ElementString(plain, '(', ')') : Gs1ElementString(plain, '[', ']');
}

EncodedSymbol Encode(const SymbolSpec& spec) {
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) throw std::runtime_error("libzint: out of memory");
    symbol->symbology = spec.symbology;
    symbol->option_1 = spec.option1;
    symbol->option_2 = spec.option2;
    symbol->option_3 = spec.option3;
    symbol->input_mode = spec.inputMode;
    symbol->eci = spec.eci;
    if (spec.height > 0) symbol->height = spec.height;
    // Leaves room for the terminating NUL copied with the data.
    if (spec.primary.size() >= sizeof symbol->primary) throw std::runtime_error("primary data too long");
    std::memcpy(symbol->primary, spec.primary.c_str(), spec.primary.size() + 1);

    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(spec.data.data()),
                                       static_cast<int>(spec.data.size()));
    // Statuses below ZINT_ERROR are warnings and the symbol is kept.
    if (status >= ZINT_ERROR) throw std::runtime_error("libzint: " + std::string(symbol->errtxt));

    EncodedSymbol out;
    out.spec = spec;
    out.matrix = ModuleMatrix(symbol->rows, symbol->width);
    const std::vector<double> heights = RowHeights(*symbol);
    for (int r = 0; r < symbol->rows; ++r) {
        out.matrix.SetRowHeight(r, heights[static_cast<size_t>(r)]);
        for (int c = 0; c < symbol->width; ++c)
            out.matrix.SetDark(r, c, (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1);
    }
    out.text = ExpectedText(spec.data, spec.inputMode);
    // A composite's primary is GS1 element strings or plain EAN/UPC digits.
    const bool gs1Primary = !spec.primary.empty() && (spec.primary[0] == '[' || spec.primary[0] == '(');
    // A primary not starting with a bracket is taken as DATA_MODE, so neither escapes nor GS1
    // rules apply to it.
    out.primaryText = ExpectedText(spec.primary, gs1Primary ? spec.inputMode : DATA_MODE);
    // Copied into the string before the record is deleted at return.
    out.humanReadable = reinterpret_cast<const char*>(symbol->text);
    return out;
}

}  // namespace symtest
