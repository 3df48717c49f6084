// The single-line strategies (option field 20): cheaper alternatives to the
// raster scan for callers that want one symbol fast. Both find stretches of
// raw image lines crowded with edges, decode along a line through them and
// confirm a read on a few parallel lines. Strategy A walks the region of
// interest like the raster scan; strategy B walks whole image rows and
// columns and hands the stretches it cannot read to the raster pipeline.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Runs strategy A (field 20 = 1) or B (field 20 = 2). True when a result was
// stored; the first accepted read ends the decode.
bool singleLineScan(LinearDecoderState& s);

}  // namespace symdec::linear
