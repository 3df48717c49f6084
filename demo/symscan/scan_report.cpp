/*
 * Turns one scanned symbol into a single output line, either tab-separated text or a JSON object.
 * EscapeText and JsonString walk the input byte by byte and ask Utf8SequenceLength whether a valid
 * UTF-8 sequence starts there. A valid sequence is copied whole. A control byte, DEL or a byte
 * that starts no valid sequence is escaped on its own. TextLine and JsonLine then assemble the
 * fields around these escapers, and StatusWords joins the status words with commas for the text
 * form.
 */
#include "scan_report.h"

#include <cstdio>

namespace symscan {
namespace {

// Length of the valid UTF-8 sequence starting at text[i] (shortest forms,
// no surrogates, at most U+10FFFF), or 0 when the byte starts none.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length;
    // The second-byte bounds do the exclusions: E0 needs A0..BF (no overlong three-byte forms), ED
    // allows only 80..9F (no surrogates), F0 needs 90..BF and F4 allows only 80..8F (at most
    // U+10FFFF); for example ED A0 80 is rejected because A0 is above 9F.
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong two-byte forms; they,
    // continuation bytes 80..BF and F5..FF all reach return 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first so that a sequence cut off by the end of the text returns 0 before
    // any byte past the end is read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

std::string Hex(const char* format, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// %.6g keeps six significant digits, so 12.3456789 prints as 12.3457 and 10000000 as 1e+07.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string StatusWords(const ScannedSymbol& symbol) {
    std::string words;
    // A comma goes only between words; an empty status list gives an empty string.
    for (const std::string& word : symbol.status) words += (words.empty() ? "" : ",") + word;
    return words;
}

}  // namespace

std::string EscapeText(const std::string& text) {
    std::string escaped;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // For bytes below 0x80 this is 1, so control characters are caught by c and not by length;
        // length 0 marks a byte that starts no valid sequence.
        const size_t length = Utf8SequenceLength(text, i);
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c < 0x20 || c == 0x7F || length == 0) {
            escaped += Hex("\\x%02X", c);
        } else {
            // The whole sequence is copied and continue skips the single-byte ++i below.
            escaped.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return escaped;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = Utf8SequenceLength(text, i);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c < 0x20 || c == 0x7F || length == 0) {
            json += Hex("\\u%04X", c);
        } else {
            json.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
    }
    return json + "\"";
}

std::string TextLine(const std::string& file, const ScannedSymbol& symbol) {
    return EscapeText(file) + '\t' + symbol.symbology + '\t' + EscapeText(symbol.text) + '\t' + StatusWords(symbol);
}

std::string JsonLine(const std::string& file, const ScannedSymbol& symbol) {
    std::string json = "{";
    // Appends "name": ahead of a value, with a comma after the first field.
    const auto key = [&json](const char* name) {
        // A size above 1 means a field already follows the opening brace, so only the first key
        // goes without a leading comma.
        if (json.size() > 1) json += ',';
        json += JsonString(name);
        json += ':';
    };
    key("file");
    json += JsonString(file);
    key("symbology");
    json += JsonString(symbol.symbology);
    key("identifier");
    json += JsonString(symbol.identifier);
    key("text");
    json += JsonString(symbol.text);
    key("corners");
    json += '[';
    for (const Point& corner : symbol.corners) {
        // Each finished pair ends in ']', so the character before is '[' only for the first pair;
        // corners is a fixed array, so there are always four pairs.
        if (json.back() != '[') json += ',';
        json += '[';
        json += Number(corner.x);
        json += ',';
        json += Number(corner.y);
        json += ']';
    }
    json += ']';
    key("status");
    json += '[';
    for (const std::string& word : symbol.status) {
        if (json.back() != '[') json += ',';
        json += JsonString(word);
    }
    json += ']';
    // -1 means the family counts no corrected codewords, and the key is then left out instead of
    // being printed as -1.
    if (symbol.corrected >= 0) {
        key("corrected");
        json += std::to_string(symbol.corrected);
    }
    // Grades are written in vector order, and the object is left out entirely when grading
    // produced none.
    if (!symbol.grades.empty()) {
        key("grades");
        json += '{';
        for (const auto& [name, grade] : symbol.grades) {
            if (json.back() != '{') json += ',';
            json += JsonString(name);
            json += ':';
            json += Number(grade);
        }
        json += '}';
    }
    return json + '}';
}

}  // namespace symscan
