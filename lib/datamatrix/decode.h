// One DecodeDM_Bits call: preparation, the search passes and the records.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Decodes an image with an option set; returns the number of records, 0
// when nothing was found or the image was refused, -1 for a null set or an
// image too small to search.
int DecodeImage(DmOptionSet* set, int height, int width, unsigned char** rows);

}  // namespace symdec::dm
