// One decode on an option set: binarisation, bullseye candidates, symbol
// frame and mode message, layer sampling, correction and text.
#pragma once

#include "aztec/option_set.h"

namespace symdec::aztec {

// Returns 1 decoded, 0 decoded but rejected (empty text or a corner outside
// the image), -1 nothing found (or bad image arguments), -7 mode message
// uncorrectable, -8 data codewords uncorrectable. `set` must be valid.
int DecodeImage(AzOptionSet& set, int height, int width, const unsigned char* const* rows);

}  // namespace symdec::aztec
