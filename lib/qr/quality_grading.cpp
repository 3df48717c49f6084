#include "qr/quality_grading.h"

namespace symdec::qr {

void GradeSymbol(const ImageRegion&, const QrWorkspace&, QrQualityBlock& quality) { quality = {}; }

}  // namespace symdec::qr
