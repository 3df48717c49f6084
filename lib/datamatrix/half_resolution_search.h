// The search on the half-resolution image (search methods 1 and 3).
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Pass 1 locates symbols on an edge-strength image of the half-resolution
// buffer (its gaps closed so that a symbol becomes one light area) and
// decodes them on the binarised half-resolution image; pass 2 searches the
// background-flattened half-resolution image. The number of records, or -1
// when the half-resolution image is too small.
int HalfResolutionSearch(DmDecoder& decoder, int pass);

}  // namespace symdec::dm
