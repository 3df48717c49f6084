// Writing result records and their texts into the option set.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// A record that locates nothing: status -1, corners and sizes 0, no text,
// grading fields as for a symbol that was not measured.
void ResetRecord(DmDecoder& decoder, DmResult& record);

// Appends a record for the decoded symbol (the decoder's candidate and
// symbol work block) with its text; false, writing nothing, when the record
// table is full or the text does not fit the text buffer.
bool AppendDecodedRecord(DmDecoder& decoder, int status);

// Writes record 0 from the candidate state (the best failed candidate) with
// `status`; corners, sizes and grading only when it was fully located.
void WriteFailureRecord(DmDecoder& decoder, int status, bool located);

// A corner of the working image in the caller's pixels: whole numbers, undoing
// the half-resolution search, the pre-filter's shift and the decimation.
float CallerCoordinate(const DmDecoder& decoder, float value, bool halfResolution);
// The same without rounding to whole pixels.
float CallerPosition(const DmDecoder& decoder, float value, bool halfResolution);

}  // namespace symdec::dm
