// Reading the module matrix of a fitted candidate from the working image.
#pragma once

#include "datamatrix/geometry.h"
#include "symdec64.h"

namespace symdec::dm {

// Sampling attempts of a candidate.
inline constexpr int kNormalSampling = 0;
inline constexpr int kCorrectedSampling = 1;  // position corrections from the timing patterns
inline constexpr int kEdgeTracedSampling = 2;  // module positions from the traced timing edges

// Fills decoder.symbol.matrix (1 for a symbol module, row 0 at the bottom)
// for the candidate's size, transform and grid offset; false when the
// attempt cannot run (attempts 1 and 2 need every corner half a module plus
// a pixel inside the image) or the matrix is implausible (the share of
// symbol modules among the interior ones not strictly between 20 % and 80 %).
bool SampleModules(DmDecoder& decoder, int attempt);

// Drops the timing-pattern estimate kept for the last grid fit; due after
// every fit.
void ForgetTimingEstimate(DmDecoder& decoder);

// A last attempt that looks past the binarised image: the module greys of
// the caller's own image, classified against the levels of the symbol's
// timing patterns and of each module's neighbours (which blur pulls it
// toward). Same result and failure rules as SampleModules.
bool SampleGreyModules(DmDecoder& decoder);

// Image position of the centre of module (row from the bottom, column),
// with the grid offset and the position corrections of the last sampling.
Point ModuleCentre(const DmDecoder& decoder, int row, int column);

// Position along a timing line (symbol units) where the grey level crosses
// mid-grey between two modules, searched within half a module (`moduleSpan`)
// of `ideal`: the line is the column u = fixed (`column`) or the row w =
// fixed; `fromDark` when the module before the edge is dark. Returns
// `ideal`, with *found false, when there is no crossing.
double TraceEdge(const DmDecoder& decoder, bool column, double fixed, double ideal, double moduleSpan, bool fromDark,
                 bool* found);

}  // namespace symdec::dm
