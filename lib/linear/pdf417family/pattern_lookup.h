// The codeword pattern lookup shared by the PDF417 decoder and the composite
// component decoder: the inverse of the three cluster tables.
//
// A codeword occupies 17 modules; the first is always dark and the last
// always light, so modules 2 to 16 identify it. Their 15-bit pattern (module 2
// as the most significant bit, 1 = dark) indexes a table whose entries hold
// the codeword value in bits 0-9 and its cluster (0, 3 or 6) in bits 13-15,
// or kInvalidPattern.
#pragma once

#include <array>
#include <cstdint>

namespace symdec::pdf417family {

inline constexpr int kPatternCount = 1 << 15;
inline constexpr uint16_t kInvalidPattern = 0xFFFF;

using PatternTable = std::array<uint16_t, kPatternCount>;

// The table, constant data computed at compile time from kClusterWidths.
const PatternTable& CodewordPatternTable();

// The table entry of a 15-bit pattern; kInvalidPattern outside 0 .. 32767.
uint16_t LookupPattern(int pattern);

constexpr int EntryValue(uint16_t entry) { return entry & 0x3FF; }
constexpr int EntryCluster(uint16_t entry) { return entry >> 13; }

// The 15-bit pattern of packed bar-space widths (one hex digit per element).
constexpr int PatternOfWidths(uint32_t widths) {
    int bits = 0;
    for (int element = 0; element < 8; ++element) {
        const int width = static_cast<int>((widths >> (4 * (7 - element))) & 0xF);
        const int dark = (element % 2 == 0) ? 1 : 0;
        for (int m = 0; m < width; ++m) bits = (bits << 1) | dark;
    }
    return (bits >> 1) & (kPatternCount - 1);  // drop module 17, then module 1
}

}  // namespace symdec::pdf417family
