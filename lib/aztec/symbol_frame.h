// The symbol frame of a measured bullseye: the perspective mapping from
// symbol coordinates to the image, turned by the orientation marks.
#pragma once

#include "aztec/bullseye_rings.h"
#include "aztec/geometry.h"
#include "aztec/image_plane.h"

namespace symdec::aztec {

struct SymbolFrame {
    bool compact = false;
    bool lightOnDark = false;          // module sense: the centre module is light
    PerspectiveTransform toImage;      // symbol frame -> image
};

// Module value at image position p: 1 for the symbol's dark colour.
inline int ModuleValue(const Plane& binary, bool lightOnDark, PointF p) {
    return DarkAt(binary, p) != lightOnDark ? 1 : 0;
}

inline int ModuleAt(const Plane& binary, const SymbolFrame& frame, int x, int y) {
    return ModuleValue(binary, frame.lightOnDark, frame.toImage.Map(static_cast<float>(x), static_cast<float>(y)));
}

// Maps the module ring between the two rings of the kind (transitions 2 and
// 3 for compact symbols, 4 and 5 for full-range ones) onto (+-3, +-3) or
// (+-5, +-5) and turns the mapping until the orientation marks on the
// mode-message ring match. False when the rings do not pair up, the mapping
// is singular or no turn matches.
bool LocateSymbolFrame(const Plane& binary, const RingSet& rings, bool compact, bool lightOnDark, SymbolFrame& frame);

}  // namespace symdec::aztec
