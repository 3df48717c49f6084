// The raster strategy: coarse rows and columns from the middle of the
// region of interest outward, an oriented scan line wherever bars show up,
// and confirmation of every decoded symbol by parallel re-scans.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Runs the raster strategy over the decode's region of interest. True when
// at least one result was produced.
bool rasterScan(LinearDecoderState& s);

}  // namespace symdec::linear
