/*
 * Turns an option record into decoder options and gives each search mode its presets and strategy
 * sequence. SharedSmoothing picks a smoothing used by several entries of a sequence, together with
 * their smallest swing, so that their line extremes can be found once and reused.
 */
#include "pdf417/options.h"

#include <algorithm>

namespace symdec::pdf417 {
namespace {

struct ModePresets {
    int sampleAttempts;
    int edgePasses;
    bool rowLineFit;
    bool votedSampling;
    int lineStep;  // when the record's line step is below 1
};

ModePresets PresetsOf(int searchMode) {
    switch (searchMode) {
        case 0: return {2, 4, false, true, 2};
        case 1: return {2, 2, false, false, 2};
        case 2: return {3, 5, true, true, 1};
        // Any other mode, such as 3 or -1, takes these presets, while StrategyFor gives it mode
        // 0's sequence.
        default: return {2, 5, true, true, 2};
    }
}

constexpr StrategyEntry kMode0[] = {{40, 1}, {6, 2}, {24, 4}, {2, 2}};
constexpr StrategyEntry kMode1[] = {{40, 1}, {4, 2}};
constexpr StrategyEntry kMode2[] = {{40, 1}, {4, 2}, {24, 4}};

}  // namespace

DecoderOptions DefaultOptions() { return DecoderOptions{}; }

void ApplyOptionRecord(const Pdf417Options& record, DecoderOptions& options) {
    // Negative result counts become 0, and mode 99 is taken as mode 2.
    options.maxResults = record.maxResults < 0 ? 0 : record.maxResults;
    options.searchMode = record.searchMode == 99 ? 2 : record.searchMode;
    const ModePresets presets = PresetsOf(options.searchMode);
    options.sampleAttempts = presets.sampleAttempts;
    options.edgePasses = presets.edgePasses;
    options.rowLineFit = presets.rowLineFit;
    options.votedSampling = presets.votedSampling;
    options.oneSidedSearch = true;
    options.grading = record.grading != 0;
    options.orientationPasses = record.orientationPasses;
    options.imageFilter = record.imageFilter;
    options.timeLimitMs = record.timeLimitMs;
    options.lineStep = record.lineStep >= 1 ? record.lineStep : presets.lineStep;
}

StrategySequence StrategyFor(int searchMode) {
    // The unsigned cast turns negative modes into large values, so they also fall to mode 0.
    switch (static_cast<unsigned>(searchMode) > 2 ? 0 : searchMode) {
        case 1: return {kMode1, 2};
        case 2: return {kMode2, 3};
        default: return {kMode0, 4};
    }
}

// For mode 0, smoothing 1 has one entry, while smoothing 2 has {6, 2} and {2, 2}, so {2, 2} is
// returned. Mode 1 shares no smoothing and gives {0, 0}.
StrategyEntry SharedSmoothing(const StrategySequence& sequence) {
    for (int i = 0; i < sequence.count; ++i) {
        StrategyEntry shared = sequence.entries[i];
        int sharing = 0;
        for (int j = 0; j < sequence.count; ++j) {
            if (sequence.entries[j].smoothing != shared.smoothing) continue;
            shared.swing = std::min(shared.swing, sequence.entries[j].swing);
            ++sharing;
        }
        if (sharing >= 2) return shared;
    }
    return {0, 0};
}

}  // namespace symdec::pdf417
