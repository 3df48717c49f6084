#include "qr/band_binarisation.h"

namespace symdec::qr {

std::unique_ptr<BandBinariser> BandBinariser::Create(int maxRows, int maxColumns) {
    return std::unique_ptr<BandBinariser>(new BandBinariser(maxRows, maxColumns));
}

BandBinariser::BandBinariser(int maxRows, int maxColumns) : maxRows_(maxRows), maxColumns_(maxColumns) {}

void BandBinariser::Run(const ImageRegion&) {}

}  // namespace symdec::qr
