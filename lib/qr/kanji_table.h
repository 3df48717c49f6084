// Shift JIS to Unicode for QR Code Kanji mode (JIS X 0208 assignments).
#pragma once

#include <cstdint>

namespace symdec::qr {

// The Unicode character of a two-byte Shift JIS code; U+FFFD for codes
// outside the JIS X 0208 ranges that Kanji mode can produce or unassigned.
uint16_t ShiftJisToUnicode(unsigned code);

}  // namespace symdec::qr
