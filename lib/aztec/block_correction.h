// Reed-Solomon correction of one Aztec block (mode message or data layers).
#pragma once

#include <cstdint>

#include "common/galois_field.h"
#include "common/reed_solomon.h"

namespace symdec::aztec {

// Corrects a block of dataCount + checkCount words, stored reversed (index
// p = coefficient of x^p). The result is accepted only when it is a codeword,
// that is when all checkCount syndromes vanish: with an odd number of check
// words the decoder uses one syndrome fewer, and the last one then catches
// most miscorrections. Returns the number of corrected words or -1.
int CorrectBlock(const GaloisField& field, int dataCount, int checkCount, uint16_t* words, RsWorkspace& work);

}  // namespace symdec::aztec
