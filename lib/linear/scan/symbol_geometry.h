// Geometry of reported symbols: segment and quadrilateral tests, and the
// coverage map that keeps the scan from decoding a symbol twice.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// True when segments a-b and c-d intersect (touching counts).
bool segmentsIntersect(Point a, Point b, Point c, Point d);

// True when segment a-b crosses a side of `quad`.
bool segmentCrossesQuad(Point a, Point b, const Quad& quad);

// True when segment a-b crosses a side of `quad` or lies inside it.
bool segmentTouchesQuad(Point a, Point b, const Quad& quad);

// True when point p lies inside `quad` (either winding).
bool pointInQuad(Point p, const Quad& quad);

// True when a side of `a` crosses a side of `b`.
bool quadsCross(const Quad& a, const Quad& b);

// Marks every coverage cell inside `quad`.
void markCoverage(LinearDecoderState& s, const Quad& quad);

// Clears the coverage map (the cells marked since the last clearing).
void clearCoverage(LinearDecoderState& s);

}  // namespace symdec::linear
