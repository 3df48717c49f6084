// Tile statistics and the tile-by-tile binarisation of the working image.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Binarises the working image by tiles of decoder.tiles.imageSize pixels
// over the whole image: per-tile levels and thresholds, seeds chosen by a presence
// score, growth to the neighbouring tiles, and the mapping of every pixel of
// the taken tiles' bounding box to 0 (dark), 255 (light), a short ramp
// around the threshold, or 127 for tiles that were not taken.
void BinariseTiles(DmDecoder& decoder);

// The same over the pixel box [top, bottom) x [left, right) with tiles of
// `tileSize` pixels (the local re-binarisation of a candidate's area).
void BinariseArea(DmDecoder& decoder, int top, int left, int bottom, int right, int tileSize);

}  // namespace symdec::dm
