// Option values of a PDF417 option set and the presets of its search modes.
#pragma once

#include "symdec64.h"

namespace symdec::pdf417 {

struct DecoderOptions {
    int maxResults = 1;
    int searchMode = 2;
    bool grading = false;
    int orientationPasses = 2;  // 0 rows forwards; 1 rows both ways; 3 columns both ways; else all four
    int imageFilter = 0;        // -1 lighten, 1 darken
    int timeLimitMs = 0;
    int lineStep = 2;
    // Presets of the search mode.
    int sampleAttempts = 2;      // sampling positions tried per codeword
    int edgePasses = 5;          // search ranges of the boundary-line refinement
    bool rowLineFit = true;      // fit a row-position line, allow a second reading
    bool votedSampling = true;   // make every sampling attempt and vote
    bool oneSidedSearch = true;  // build symbols from start patterns alone
};

// The values of the handle that connect returns.
DecoderOptions DefaultOptions();

// Applies the seven fields of an option record over `options`.
void ApplyOptionRecord(const Pdf417Options& record, DecoderOptions& options);

// A strategy entry: the edge swing and the smoothing of the line profiles.
struct StrategyEntry {
    int swing;
    int smoothing;
};

struct StrategySequence {
    const StrategyEntry* entries;
    int count;
};

// The strategy sequence of a search mode (modes above 2 use mode 0's).
StrategySequence StrategyFor(int searchMode);

// The smoothing that several entries of a sequence share, with the smallest
// of their swings; {0, 0} when no two entries share one.
StrategyEntry SharedSmoothing(const StrategySequence& sequence);

}  // namespace symdec::pdf417
