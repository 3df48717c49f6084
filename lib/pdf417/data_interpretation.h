// Interpretation of the data codewords of a PDF417 symbol: Text, Byte and
// Numeric compaction, the accepted latches and shifts, the Macro PDF417
// control block and the composite linkage flag.
#pragma once

#include "linear/pdf417family/codeword_services.h"

namespace symdec::pdf417 {

using pdf417family::DataArea;

// Interprets area.codewords[1 .. count - 1] (count is the symbol length
// descriptor) into area.bytes. Returns false on an unsupported codeword of
// 900 or more (ECI, reserved), the only interpretation failure.
bool InterpretCodewords(DataArea& area, int count);

// Writes the interpreted bytes into a result text of `capacity` bytes (the
// closing 0 included): unchanged, or with the linkage flag decoded as a
// composite data field. Returns the text length, or -1 when it did not fit.
int FinishText(DataArea& area, char* text, int capacity);

}  // namespace symdec::pdf417
