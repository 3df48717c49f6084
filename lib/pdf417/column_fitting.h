// Fitting a column of pattern hits onto the outer edge of its pattern.
#pragma once

#include "pdf417/scan_types.h"
#include "pdf417/timer.h"

namespace symdec::pdf417 {

enum class PatternKind { kStart, kStop };
enum class RefineMode { kExtend, kShift };

// The mean grey along the segment a -> b (pass coordinates): min(|ab|, 32)
// samples at equal steps from a (b excluded); white when an end lies outside
// the image; the pixel at a when |ab| < 2.
int SegmentMean(const PassView& view, Point a, Point b);

// One refinement step of a column with the width w of its pattern's first bar
// less one module (samples along the scan line): extend walks each end
// outwards along the bar, shift moves each end across the edge to the
// strongest contrast. Nothing happens when w rounds below 7.
void RefineColumn(const PassView& view, Column& column, float s, float w, RefineMode mode, int swing);

// Up to three rounds of refinement steps; false on time-out.
bool FitColumn(const PassView& view, Column& column, PatternKind kind, int swing, DecodeTimer& timer);

}  // namespace symdec::pdf417
