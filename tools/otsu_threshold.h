// Global threshold selection by Otsu's method.
#pragma once

namespace qorvix {

// The grey level 0..255 that best splits the image's histogram into two
// classes: the first level at which the between-class variance
// (μT·ω(k) − μ(k))² / (ω(k)·(1 − ω(k))) is strictly greater than at every
// earlier level, over the levels where both classes are non-empty (to
// within 2^-52). 0 when no level qualifies (one single grey level) and for
// an empty image (null rows, width or height below 1).
int OtsuThreshold(const unsigned char* const* rows, int width, int height);

}  // namespace qorvix
