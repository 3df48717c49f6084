// Outcome bookkeeping of the candidate search: the best failure, duplicate
// symbols and the failed candidates kept for a second look.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Reasons of RecordOutcome.
inline constexpr int kDecoded = 0;
inline constexpr int kReasonNone = 1;
inline constexpr int kReasonLocation = 2;  // L identification or sampling
// kReasonSize (3) and kReasonCorrection (5) come from the symbol decode.

inline constexpr int kRepeatedSymbol = 1013;

// Records a decoded candidate (reason 0) or a failure of the current one.
void RecordOutcome(DmDecoder& decoder, int reason);

// At the end of a search pass that stored nothing: restores the best
// failure into the candidate state and writes record 0 from it.
void ReportBestFailure(DmDecoder& decoder);

// Clears the coarse-grid cells under the decoded candidate; kRepeatedSymbol
// when its centre was cleared already (the symbol was reported), else 0.
int ClearDecodedArea(DmDecoder& decoder);

// Keeps a fully located candidate whose decode failed for a second look.
void RememberFailedCandidate(DmDecoder& decoder);

// Grid cell of an image point of the working image.
bool GridCellSet(const DmDecoder& decoder, float row, float column);

}  // namespace symdec::dm
