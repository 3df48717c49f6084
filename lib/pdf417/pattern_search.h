// The search for start and stop patterns with one strategy entry: scan lines
// in the selected orientations, hits gathered into columns, columns fitted
// and collected, candidates built from them.
#pragma once

#include "pdf417/decoder_state.h"

namespace symdec::pdf417 {

// The orientation passes that `orientationPasses` selects, in order.
int SelectedPasses(int orientationPasses, PassOrientation passes[4]);

// Gathers hits (sorted by line) into columns: consecutive hits at most T - 2
// lines and positions apart, each close to the line through the column's
// first and last hits. Columns of one hit are dropped.
template <int N, int M>
void GatherColumns(const BoundedList<Hit, N>& hits, int scanParameter, BoundedList<Column, M>& columns);

// Runs one strategy entry. Returns the number of candidates (>= 1), or
// kNotFound (nothing found, time-out), or kGeometryError (one result wanted
// and the only candidate failed its shape check).
int SearchStrategy(DecoderState& state, StrategyEntry entry);

}  // namespace symdec::pdf417
