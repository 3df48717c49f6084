// The background-flattened image of the second search pass.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Rebuilds the working image in place from 12 x 12 pixel block statistics:
// a background level grown from low-contrast blocks is subtracted and the
// difference mapped to 0 .. 255 with a narrow ramp. False, leaving the image
// unchanged, when too few blocks carry contrast.
bool BuildPass2Image(DmDecoder& decoder);

}  // namespace symdec::dm
