// The candidate search over the binarised working image and the bookkeeping
// of its results.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Prepares the per-decode search state (best failure, pending lists).
void StartSearch(DmDecoder& decoder);

// One full-resolution search pass (1, or 2 on the background-flattened
// image): the number of records stored, or -1 when the image is too small.
int SearchPass(DmDecoder& decoder, int pass);

// The half-resolution search (pass 1 or 2) over the option set's
// half-resolution buffer.
int HalfResolutionSearch(DmDecoder& decoder, int pass);

}  // namespace symdec::dm
