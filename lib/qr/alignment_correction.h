// Correction of a symbol's sampling grid by its bottom-right alignment
// pattern: for symbols whose outline is off at the corner opposite the
// corner finder pattern (occlusion, a curved or bent surface, an edge
// pulled away by print nearby).
#pragma once

#include "qr/finder_triples.h"
#include "qr/image_region.h"
#include "qr/workspace.h"

namespace symdec::qr {

// For a version of 2 or more whose size is set and whose grid is mapped:
// searches for the alignment pattern nearest the bottom-right corner around
// the place the current map predicts, and maps the grid afresh through the
// three finder-pattern centres of the triple and that pattern's centre
// (workspace.corners and the map are replaced). Returns false, leaving the
// workspace unchanged, when no alignment pattern stands out there.
bool CorrectByAlignmentPattern(const ImageRegion& region, QrWorkspace& workspace, const FinderTriple& triple);

}  // namespace symdec::qr
