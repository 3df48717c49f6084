// Preparing the decoder's copy of the caller's image.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Copies the caller's image (decoder.caller, within the decoder's maximum)
// into the working image, chooses the tile size, applies the 2 x 2 maximum
// filter, the 2:1 decimation of search level 1 and the pre-filter, and fills
// the half-resolution buffer when the option set has one. False when
// automatic sharpening refuses the image (nothing is to be searched).
bool PrepareImage(DmDecoder& decoder);

// The working image becomes a copy of the top-left height x width pixels of
// the caller's rows (unfiltered).
void RestoreCallerImage(DmDecoder& decoder, int height, int width);

// Tile side for an image of the given size (at most 96 tiles per axis).
int TileSize(int height, int width);

}  // namespace symdec::dm
