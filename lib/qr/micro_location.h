// Micro QR symbols from a single finder pattern: the pattern's outer
// outline, the symbol's orientation, its format information, and the
// outline and sampling of the whole symbol.
#pragma once

#include "qr/finder_patterns.h"
#include "qr/image_region.h"
#include "qr/outline.h"
#include "qr/workspace.h"

namespace symdec::qr {

// Locates and samples the Micro QR symbol of one finder pattern for reading
// variant 0 (as seen) or 1 (mirror image): version, level, mask, corners and
// the sampled matrix in the symbol's own orientation. Returns 0; 1 when
// only the fallback that reads the format information from sampled grids
// found the symbol; or 2 when the pattern does not lead to a Micro QR symbol.
int LocateMicro(const ImageRegion& region, QrWorkspace& workspace, OutlineFitter& fitter,
                const FinderPattern& finder, int variant);

// The fallback of LocateMicro alone: every corner of the finder pattern and
// every size sampled, the format information read from the sampled grid.
// For a symbol that LocateMicro found but that failed to decode (a format
// read wrongly from single pixels can name a wrong size). Returns 1 or 2.
int LocateMicroBySampling(const ImageRegion& region, QrWorkspace& workspace, OutlineFitter& fitter,
                          const FinderPattern& finder, int variant);

}  // namespace symdec::qr
