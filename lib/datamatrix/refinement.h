// Refining a candidate quadrilateral onto the symbol's outline and finding
// its solid L.
#pragma once

#include <array>

#include "datamatrix/geometry.h"
#include "symdec64.h"

namespace symdec::dm {

// Refits sides firstSide .. 3 of the located corners: each side's two halves
// are moved outward while they stay on the symbol, then back inward onto its
// edge, and the side's corners become the intersections with the
// neighbouring sides. 1 when every refitted corner keeps a sound shape, 0
// when one does not (later sides are then left as they were).
int RefineEdges(DmDecoder& decoder, float increment, float distance, float contrastFactor, int firstSide);

// Finds the two adjacent solid sides and renumbers both corner copies so that
// they become sides 0 and 1 (corner 1 the L's vertex). With `refineTwice`
// a second identification from dark runs along the sides is tried.
bool IdentifyL(DmDecoder& decoder);

// Retry geometry: moves the L's free ends outward along the solid sides while
// they stay on the symbol, then re-derives corner 3 from lines pivoted about
// corners 0 and 2.
void ExtendL(DmDecoder& decoder);

// Orientation-independent turn at corner i of a quadrilateral: positive for
// a convex corner of the decoder's corner order (counter-clockwise on screen).
float CornerTurn(const std::array<Point, 4>& corners, int i);

}  // namespace symdec::dm
