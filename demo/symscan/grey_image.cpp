/*
 * Builds one contiguous pixel buffer plus a table of row pointers into it, where row y starts at
 * byte y × width.
 */
#include "grey_image.h"

#include <cstddef>

namespace symscan {

GreyImage::GreyImage(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      rows_(static_cast<size_t>(height)) {
    for (int y = 0; y < height; ++y) rows_[static_cast<size_t>(y)] = &pixels_[static_cast<size_t>(y) * width];
}

}  // namespace symscan
