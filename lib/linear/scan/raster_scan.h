// The raster strategy: coarse rows and columns from the middle of the
// region of interest outward, an oriented scan line wherever bars show up,
// and confirmation of every decoded symbol by parallel re-scans.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Runs the raster strategy over the decode's region of interest. True when
// at least one result was produced.
bool rasterScan(LinearDecoderState& s);

// The raster strategy's pipeline for one candidate window of a coarse line
// (bar direction, scan line, dispatch, corners, re-scans, confirmation),
// repeated while it yields symbols. False once the decode has reached its
// maximum number of results.
bool rasterScanWindow(LinearDecoderState& s, int from, int to, int position, bool horizontal, int contrast);

// --- Steps shared with the single-line strategies -------------------------

// True when segment a-b touches a wrong-symbology box.
bool crossesWrongBox(const LinearDecoderState& s, Point a, Point b);

// Where a read of symbology `id` from `start` to `end` stands among what the
// decode found so far.
enum class ReadPlacement {
    kNewSymbol,       // a new symbol, outlined in *quad
    kOtherSymbology,  // a single symbology is selected and this is another:
                      // remembered as a wrong-symbology box
    kOverlap,         // lies on a reported symbol or a wrong-symbology box,
                      // or its outline cannot be traced
    kCrossesResult,   // its outline crosses a reported symbol
    kDuplicate,       // a reported symbol read from its other end
};

// Tests the read, traces its corners (scan line laid through `candidate`
// along the unit direction (dx, dy)) and classifies it. `minimumWidth` is
// the narrowest element width of the pass.
ReadPlacement placeRead(LinearDecoderState& s, int id, Point start, Point end, Point candidate, double dx,
                        double dy, bool readReversed, float minimumWidth, Quad* quad);

// Reports the symbol being built: status, symbology identifier string of
// decoder value `value`, the reference read's text and the corners.
void storeResult(LinearDecoderState& s, int value, int imageStatus, int resultStatus, const Quad& quad);

}  // namespace symdec::linear
