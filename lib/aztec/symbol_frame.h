// The symbol frame of a measured bullseye: the perspective mapping from
// symbol coordinates to the image, turned by the orientation marks.
#pragma once

#include "aztec/bullseye_rings.h"
#include "aztec/geometry.h"
#include "aztec/grey_image.h"

namespace symdec::aztec {

struct SymbolFrame {
    bool compact = false;
    bool lightOnDark = false;          // module sense: the centre module is light
    PerspectiveTransform toImage;      // symbol frame -> image
};

// Module value at image position p: 1 for the symbol's dark colour.
inline int ModuleValue(const GreyImage& grey, bool lightOnDark, PointF p) { return DarkAt(grey, p) != lightOnDark ? 1 : 0; }

inline int ModuleAt(const GreyImage& grey, const SymbolFrame& frame, int x, int y) {
    return ModuleValue(grey, frame.lightOnDark, frame.toImage.Map(static_cast<float>(x), static_cast<float>(y)));
}

// Maps the module ring between two rings of the bullseye (the edges either
// side of ring 3 of a compact symbol, of ring 5 of a full-range one) onto
// (+-3, +-3) or (+-5, +-5) and turns the mapping until the orientation marks
// on the mode-message ring match. False when the rings do not pair up, the
// mapping is singular or no turn matches.
bool LocateSymbolFrame(const GreyImage& grey, const Ring& inner, const Ring& outer, bool compact, bool lightOnDark,
                       SymbolFrame& frame);

}  // namespace symdec::aztec
