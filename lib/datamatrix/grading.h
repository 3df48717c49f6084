// Print-quality measurements of a result record.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Fills the grading fields (offsets 88 .. 144) of a record for the
// decoder's current candidate and symbol. Fields of measures that do not run
// keep the value the interface names for them: symbol contrast 0 with grade
// 0, axial non-uniformity -1 with grade 0, grid non-uniformity and print
// growth -1 (bit clear) or -100 (symbol too small), unused error correction
// -1; every other field keeps the bit pattern of the float -1.0, the integer
// grade fields included.
void GradeRecord(const DmDecoder& decoder, DmResult& record, bool decoded);

// The integer whose bits are those of the float -1.0.
int MinusOnePattern();

}  // namespace symdec::dm
