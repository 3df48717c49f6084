/* The QR result record as a C caller sees it. */
#include <stddef.h>

#include "symdec64.h"

_Static_assert(offsetof(QrResult, corners) == 0, "corners");
_Static_assert(offsetof(QrResult, length) == 32, "length");
_Static_assert(offsetof(QrResult, reserved36) == 36, "reserved");
_Static_assert(offsetof(QrResult, text) == 40, "text");
_Static_assert(offsetof(QrResult, correctedCount) == 48, "correctedCount");
_Static_assert(offsetof(QrResult, size) == 52, "size");
_Static_assert(offsetof(QrResult, version) == 56, "version");
_Static_assert(offsetof(QrResult, ecLevel) == 60, "ecLevel");
_Static_assert(offsetof(QrResult, mask) == 64, "mask");
_Static_assert(offsetof(QrResult, micro) == 68, "micro");
_Static_assert(offsetof(QrResult, polarity) == 72, "polarity");
_Static_assert(offsetof(QrResult, mirrored) == 76, "mirrored");
_Static_assert(offsetof(QrResult, quality) == 80, "quality");
_Static_assert(sizeof(QrResult) == 136, "size");
_Static_assert(offsetof(QrQualityBlock, overallGrade) == 52, "overall grade");

/* The version field read through the byte offsets a C caller would use. */
int QrResultVersionAtOffset(const QrResult* result) {
    return *(const int*)((const char*)result + 56);
}
