// Turns the corrected data bits of an Aztec symbol into text with the five
// character modes (Upper, Lower, Mixed, Punct, Digit), their latches and
// shifts, Binary Shift and FLG(n).
#pragma once

#include "aztec/bit_reader.h"
#include "aztec/text_buffer.h"

namespace symdec::aztec {

// Empties `text` and decodes from the start of `reader` until its data bits
// are consumed. FLG(0) gives GS (0x1D); FLG(1..7) (ECI designators) consume
// their digits and give nothing. Returns false only when the text could not
// grow.
bool DecodeHighLevel(AztecBitReader& reader, TextBuffer& text);

}  // namespace symdec::aztec
