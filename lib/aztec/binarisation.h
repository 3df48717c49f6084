// Local thresholding of the caller's image in 32 x 32 tiles.
#pragma once

#include <cstdint>

#include "aztec/grey_image.h"
#include "aztec/image_plane.h"

namespace symdec::aztec {

// Thresholds image.rows (image.height x image.width, the size of `binary`)
// into `binary` (0 dark, 255 light) and fills image.thresholds. Each tile's
// threshold lies midway between its darkest and lightest percentiles (1/64
// each of a sample of every other pixel of every other row); a flat tile
// becomes wholly light or dark.
// Pixels within 5 grey levels of the threshold end light, and so do dark
// pixels that fewer than 3 of their 8 neighbours share (noise; the one-pixel
// border is left as it is). `rowBuffer` holds 4 x binary.width bytes.
// Returns 0, or -1 for an empty image.
int BinariseImage(GreyImage& image, uint8_t* rowBuffer, Plane& binary);

}  // namespace symdec::aztec
