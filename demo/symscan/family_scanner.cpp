/*
 * Holds the sizing logic that sized families share and helpers that turn decoder results into
 * ScannedSymbol fields. Fit grows a decoder to the largest size seen so far through the subclass's
 * Create and Release. The helpers convert UTF-16 text to UTF-8, take a symbology identifier from
 * just before the text, and keep only grades that were measured.
 */
#include "family_scanner.h"

#include <algorithm>

namespace symscan {
namespace {

// Picks 1 to 4 bytes by code point range; for example U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | codePoint >> 18);
        out += static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

// The stored maxima only grow, so a recreated decoder covers every size seen so far. After
// Fit(100, 200), Fit(50, 300) recreates it for 100 × 300, and a later Fit(100, 250) reuses it. On
// failure Release runs and created_ stays false, so the next call tries again with the kept
// maxima.
bool SizedFamilyScanner::Fit(int height, int width) {
    if (created_ && height <= maxHeight_ && width <= maxWidth_) return true;
    if (created_) Release();
    maxHeight_ = std::max(height, maxHeight_);
    maxWidth_ = std::max(width, maxWidth_);
    created_ = Create(maxHeight_, maxWidth_);
    if (!created_) Release();
    return created_;
}

std::string Utf8FromUtf16(const uint16_t* units, int count) {
    std::string text;
    for (int i = 0; units && i < count; ++i) {
        uint32_t unit = units[i];
        if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
            // A valid pair joins into one code point, and ++i consumes the low unit: D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            unit = 0xFFFD;
        }
        AppendUtf8(text, unit);
    }
    return text;
}

std::string IdentifierBefore(const char* text) {
    // The caller must pass a pointer with at least three readable characters before it, since
    // text[-3] is read.
    if (!text || text[-3] != ']') return {};
    return std::string(text - 3, 3);
}

void AddGrade(std::vector<std::pair<std::string, double>>* grades, const char* name, double value) {
    if (value >= 0.0) grades->emplace_back(name, value);
}

}  // namespace symscan
