// Strategy selection: which scan strategy a decode runs.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Runs the strategy the decode's symbology mask asks for. True when at
// least one result was produced.
bool selectStrategy(LinearDecoderState& s);

}  // namespace symdec::linear
