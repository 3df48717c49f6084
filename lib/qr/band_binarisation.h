// Pre-processing option 2: band-wise binarisation of unevenly lit images with
// a clean-up of the binary image, applied in place to the working region.
#pragma once

#include <memory>

#include "qr/image_region.h"

namespace symdec::qr {

class BandBinariser {
public:
    // Null when the work record cannot be built.
    static std::unique_ptr<BandBinariser> Create(int maxRows, int maxColumns);

    void SetNormalPolarity(bool normal) { normalPolarity_ = normal; }
    void Run(const ImageRegion& region);

private:
    BandBinariser(int maxRows, int maxColumns);

    int maxRows_;
    int maxColumns_;
    bool normalPolarity_ = true;
};

}  // namespace symdec::qr
