// Print-quality grading of a decoded symbol in the manner of ISO/IEC 15415
// for two-dimensional matrix symbols, from the samples and mapping of its
// decode.
#pragma once

#include "qr/image_region.h"
#include "qr/workspace.h"
#include "symdec64.h"

namespace symdec::qr {

// Fills the 14 values of the quality block. The workspace describes the
// decoded symbol in its own orientation (samples, corners and mapping).
void GradeSymbol(const ImageRegion& region, const QrWorkspace& workspace, QrQualityBlock& quality);

}  // namespace symdec::qr
