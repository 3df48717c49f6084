// The outer edges of a compact symbol: a mapping that rests on the whole
// symbol rather than on its bullseye alone.
#pragma once

#include "aztec/geometry.h"
#include "aztec/grey_image.h"
#include "aztec/symbol_frame.h"

namespace symdec::aztec {

// Finds the four sides of the compact symbol of half size h near where the
// frame puts them, from the outer edges of its dark outer modules against
// the quiet zone, and maps the symbol's outer corners (+-(h + 0.5)) onto the
// sides' crossings. False when a side is not found or h is beyond compact
// sizes.
bool MapFromOuterEdges(const GreyImage& grey, const SymbolFrame& frame, int h, PerspectiveTransform& mapping);

}  // namespace symdec::aztec
