// Pre-processing option 1: an adaptive sharpening filter for blurred images,
// applied in place to the working region.
#pragma once

#include <array>

#include "qr/image_region.h"

namespace symdec::qr {

class Sharpener {
public:
    // Measures the blur of the region's centre and sharpens the whole region
    // with a strength chosen from it, or leaves a sharp (or tiny) image alone.
    void Run(const ImageRegion& region);

private:
    int Strength(const ImageRegion& region);

    // Counters of local gradients, local gradients at local extremes, and
    // wide gradients (over 10 pixels).
    std::array<int, 257> local_{};
    std::array<int, 257> extremes_{};
    std::array<int, 257> wide_{};
};

}  // namespace symdec::qr
