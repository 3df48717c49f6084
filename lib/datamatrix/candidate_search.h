// The candidate search over the binarised working image and the storing of
// its results.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Prepares the per-decode search state (best failure, failed candidates).
void StartSearch(DmDecoder& decoder);

// One full-resolution search pass (1, or 2 on the background-flattened
// image): classifies the coarse grid, visits it from the centre outward,
// decodes the candidates, takes the second look at failed ones and, when
// nothing was stored, reports the best failure in record 0. Returns the
// number of records, or -1 when the image is too small to search.
int SearchPass(DmDecoder& decoder, int pass);

// The spiral over an already classified grid (with the feature bits of
// `polarity`), the second look and the records; shared by the
// half-resolution search.
int SearchClassifiedGrid(DmDecoder& decoder, int pass, int polarity);

// The working image becomes the unfiltered image the second look decodes
// from: the caller's rows, or the half-resolution buffer.
void RestoreUnfilteredImage(DmDecoder& decoder);

}  // namespace symdec::dm
