// Row-indicator analysis: the rows, data columns and error-correction level
// of a candidate symbol from its left and right row indicators.
#pragma once

#include "pdf417/decoder_state.h"

namespace symdec::pdf417 {

struct SymbolDimensions {
    int rows = 0;
    int columns = 0;
    int level = 0;
    int ecCount = 0;
    int dataCount = 0;
    // The row-position line: position along the start side in rows (0 at the
    // P0 end) = slope x 1-based row number + offset.
    bool lineEstablished = false;
    float slope = 0;
    float offset = 0;
};

// Reads the indicators between the candidate's extended sides (image
// coordinates). Returns kDecoded, kIndicatorsNotFound or kNotFound (time-out).
int ReadRowIndicators(DecoderState& state, const Candidate& candidate, SymbolDimensions& dimensions);

}  // namespace symdec::pdf417
