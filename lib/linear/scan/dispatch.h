// Segment selection and symbology dispatch: the strong edges of one scan
// line become a segment of element widths that is offered to the enabled
// decoders in their fixed order, with weak edges admitted one at a time
// while nothing decodes; a decoded symbol then gets its quiet-zone test.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Return value of dispatchSegment when the extent test rejects the read.
inline constexpr int kRejectedByExtent = -2;

// Fixes the segment-split ratios R and R' of the decode from the option
// set's symbology mask.
void setSplitRatios(LinearDecoderState& s);

// Clears the segment bounds of the current candidate window.
void resetSegmentBounds(LinearDecoderState& s);

struct DispatchResult {
    int value = -1;            // decoder return value, -1 nothing, kRejectedByExtent
    float decodability = -1;
    bool quietZoneOk = false;
    uint8_t checkOk = 1;
};

// Dispatches the current scan line (edges already extracted with
// `strongThreshold`). On success the state's edgePositions hold the left
// zone limit, the symbol's edges and the right zone limit
// (s.symbolEdgeCount entries) and s.firstElementDark tells the colour of the
// symbol's first element.
DispatchResult dispatchSegment(LinearDecoderState& s, int strongThreshold);

}  // namespace symdec::linear
