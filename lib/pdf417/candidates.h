// Candidate symbols from the collected start and stop columns: pairing the
// columns that face each other, building four-cornered outlines, checking
// their shape and skipping symbols already decoded.
#pragma once

#include "pdf417/decoder_state.h"

namespace symdec::pdf417 {

// Sets the partner of every collected column (when both lists are non-empty).
void PairColumns(DecoderState& state);

// The shape check of a candidate's extended outline (pass coordinates):
// 1 when it passes, kNotFound (too narrow a pattern, not convex, time-out) or
// kGeometryError (sides too short or too unequal).
int CheckCandidateGeometry(const Candidate& candidate, DecodeTimer& timer);

// Whether an outline (image coordinates) lies on a symbol whose result
// corners are given: its centre within 5 pixels of a corner, or inside.
bool OverlapsDecoded(const Point outline[4], const ResultRecord* decoded, int count);

// Builds the candidates of the collected columns, their corners converted to
// image coordinates. Returns their number, kNotFound or kGeometryError.
int BuildCandidates(DecoderState& state);

}  // namespace symdec::pdf417
