// The 69-bar layout of the generic four-state code: nine numeric fields
// packed into 13 six-bit symbols, framed by the start triple "FAT" and the
// stop triple "TAF", protected by 8 Reed-Solomon check symbols over GF(64),
// and written as one letter per bar: F full, A ascender, D descender,
// T tracker.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace symdemo {

// Bit widths of the nine fields, in order.
inline constexpr std::array<int, 9> kFourState69FieldBits = {7, 7, 4, 5, 5, 17, 1, 2, 30};

// The 69 letters of a symbol holding `fields` (each must fit its width).
std::string FourState69Letters(const std::array<uint32_t, 9>& fields);

}  // namespace symdemo
