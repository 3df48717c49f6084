// The four corners of a decoded symbol, found by following its two outer
// bars from the scan line in both directions along the bars.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// `start` and `end` are the symbol's outer edges on the scan line in reading
// order, `candidate` the point the scan line was laid through and (dx, dy)
// the unit scan direction. Corner 0 lies on the start side, corners 0 -> 3
// along one outer bar end of the symbol; all quads share one winding.
// False when the two ends coincide.
bool traceCorners(const LinearDecoderState& s, Point start, Point end, Point candidate, double dx,
                  double dy, bool readReversed, Quad* quad);

}  // namespace symdec::linear
