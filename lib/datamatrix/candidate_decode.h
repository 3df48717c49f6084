// Carrying one candidate from its rough quadrilateral to a decoded symbol
// or a recorded failure.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Decodes decoder.candidate (located corners, stage and polarity set by the
// search): pre-check, edge refinement, L identification, grid fit,
// sampling attempts and symbol decode, and the re-refined retries. Returns
// the number of corrected codewords when the symbol decoded; -1 when the
// candidate failed the pre-check or the L identification without a recorded
// reason; -2 when a refinement stage or the L identification failed;
// otherwise the negative status of the last decode attempt.
int DecodeCandidate(DmDecoder& decoder);

}  // namespace symdec::dm
