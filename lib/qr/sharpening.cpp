#include "qr/sharpening.h"

namespace symdec::qr {

void Sharpener::Run(const ImageRegion&) {}

}  // namespace symdec::qr
