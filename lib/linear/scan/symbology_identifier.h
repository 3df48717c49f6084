// The three-character symbology identifier ("]" + letter + modifier) stored
// in front of every reported datum.
#pragma once

namespace symdec::linear {

// Writes the identifier of a read with decoder return value `value` and
// `length` data characters into out[0..2].
void writeSymbologyIdentifier(int value, int length, char* out);

}  // namespace symdec::linear
