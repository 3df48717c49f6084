/* The result record's layout as a C compiler sees it. */
#include <stddef.h>

#include "symdec64.h"

/* The prototype gives the function a declaration before its definition, and callers pass an array
   with room for at least 29 offsets, one per statement below. */
void DmResultOffsetsFromC(size_t* offsets, size_t* size);

void DmResultOffsetsFromC(size_t* offsets, size_t* size) {
    /* Offsets are stored in the order of these statements, so any list that is compared against
       this array by index must name the fields in this same order. */
    size_t i = 0;
    offsets[i++] = offsetof(DmResult, corners);
    offsets[i++] = offsetof(DmResult, length);
    offsets[i++] = offsetof(DmResult, text);
    offsets[i++] = offsetof(DmResult, decodeStatus);
    offsets[i++] = offsetof(DmResult, rows);
    offsets[i++] = offsetof(DmResult, columns);
    offsets[i++] = offsetof(DmResult, appendCount);
    offsets[i++] = offsetof(DmResult, appendPosition);
    offsets[i++] = offsetof(DmResult, fileId1);
    offsets[i++] = offsetof(DmResult, fileId2);
    offsets[i++] = offsetof(DmResult, mirrored);
    offsets[i++] = offsetof(DmResult, halfResolution);
    offsets[i++] = offsetof(DmResult, polarity);
    offsets[i++] = offsetof(DmResult, symbolContrast);
    offsets[i++] = offsetof(DmResult, axialNonUniformity);
    offsets[i++] = offsetof(DmResult, gridNonUniformity);
    offsets[i++] = offsetof(DmResult, fixedPatternDamage);
    offsets[i++] = offsetof(DmResult, unusedErrorCorrection);
    offsets[i++] = offsetof(DmResult, printGrowthHorizontal);
    offsets[i++] = offsetof(DmResult, printGrowthVertical);
    offsets[i++] = offsetof(DmResult, symbolContrastGrade);
    offsets[i++] = offsetof(DmResult, axialNonUniformityGrade);
    offsets[i++] = offsetof(DmResult, gridNonUniformityGrade);
    offsets[i++] = offsetof(DmResult, fixedPatternDamageGrade);
    offsets[i++] = offsetof(DmResult, unusedErrorCorrectionGrade);
    offsets[i++] = offsetof(DmResult, modulationGrade);
    offsets[i++] = offsetof(DmResult, decodeGrade);
    offsets[i++] = offsetof(DmResult, overallGrade);
    /* The final field, along with the total size written after it, lets a caller detect padding or
       a size difference at the end of the record. */
    offsets[i++] = offsetof(DmResult, reserved148);
    *size = sizeof(DmResult);
}
