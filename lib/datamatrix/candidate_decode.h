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

// The grid cost below which a fitted size is accepted (stricter for the
// small sizes that random patterns fit most easily, and in the second fit).
float FitThreshold(int rows, int columns, int secondFit);

// False for a decoded symbol more likely misread than real: a 10 x 10 or a
// 144-module symbol on a poorly fitting grid with several corrections.
bool PlausibleDecode(int rows, int columns, float gridCost, int secondFit, int corrected);

}  // namespace symdec::dm
