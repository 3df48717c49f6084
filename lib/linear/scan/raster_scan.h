// The raster strategy: coarse rows and columns from the middle of the
// region of interest outward, an oriented scan line wherever bars show up,
// and confirmation of every decoded symbol by parallel re-scans.
#pragma once

#include <algorithm>

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Runs the raster strategy over the decode's region of interest. True when
// at least one result was produced.
bool rasterScan(LinearDecoderState& s);

// One coarse line of the raster scan: image row (horizontal) or column
// `position`, read from lineStart to lineEnd in windows of windowLength.
struct CoarseLine {
    int position;
    bool horizontal;
    int lineStart;
    int lineEnd;
    int windowLength;
};

// Visits the coarse lines of the region of interest (kept two pixels inside
// the image) in the raster scan's order: offsets 0, s, 2s, ... from the
// centre (s = option field 11), centre - o before centre + o, row and column
// groups alternating, in the directions of option field 10. Stops when
// `visit` returns false.
template <class Visit>
void forEachCoarseLine(const LinearDecoderState& s, Visit visit) {
    const EffectiveOptions& o = s.options;
    const int left = std::max(o.regionLeft, 2), right = std::min(o.regionRight, s.width - 3);
    const int top = std::max(o.regionTop, 2), bottom = std::min(o.regionBottom, s.height - 3);
    const int columns = right - left + 1, rows = bottom - top + 1;
    const bool scanRows = o.scanDirections != 0, scanColumns = o.scanDirections != 1;
    if ((scanRows && columns < 3) || (scanColumns && rows < 3)) return;
    const int rowWindow = (columns + kWindowsPerLine - 1) / kWindowsPerLine;
    const int columnWindow = (rows + kWindowsPerLine - 1) / kWindowsPerLine;
    const int centreX = (left + 1 + right) / 2, centreY = (top + 1 + bottom) / 2;
    const int halfX = centreX - left, halfY = centreY - top;
    const int step = o.scanLineDistance;
    auto row = [&](int y) { return visit(CoarseLine{y, true, left, right, rowWindow}); };
    auto column = [&](int x) { return visit(CoarseLine{x, false, top, bottom, columnWindow}); };
    for (int rowOffset = 0, columnOffset = 0;;) {
        bool progressed = false;
        if (scanRows && rowOffset <= halfY - 1) {
            if (!row(centreY - rowOffset)) return;
            if (rowOffset > 0 && !row(centreY + rowOffset)) return;
            rowOffset += step;
            progressed = true;
        }
        if (scanColumns && columnOffset <= halfX - 1) {
            if (!column(centreX - columnOffset)) return;
            if (columnOffset > 0 && !column(centreX + columnOffset)) return;
            columnOffset += step;
            progressed = true;
        }
        if (!progressed) return;
    }
}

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
