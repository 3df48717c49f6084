// Pixel operations on grey images; source and destination may be the same
// rows. An empty image (null rows, width or height below 1) is left alone.
#pragma once

namespace qorvix {

// Destination 255 where the source is above the Otsu threshold, else 0;
// returns the threshold.
int Binarize(const unsigned char* const* src, unsigned char* const* dst, int width, int height);

// Destination = source − amount, saturated to 0..255 (a negative amount
// brightens).
void ReduceBrightness(const unsigned char* const* src, unsigned char* const* dst, int amount, int width, int height);

// ReduceBrightness by 0.6 × the Otsu threshold, truncated; returns that
// amount.
int ReduceBrightnessAutomatically(const unsigned char* const* src, unsigned char* const* dst, int width, int height);

}  // namespace qorvix
