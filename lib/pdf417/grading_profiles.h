// The profiles that print-quality grading measures through a located
// symbol: across the start pattern's wide bar, and along every row.
#pragma once

#include "pdf417/decoder_state.h"

namespace symdec::pdf417 {

// The edge contrast between the light ground above and below the symbol and
// the start pattern's wide bar, from four profiles across the symbol at 1 to
// 4 modules from its start side (the outline as found: from the start
// pattern's outer edge to the stop pattern's first bar; image coordinates).
// False on time-out.
bool MeasureStartPatternEdges(DecoderState& state, const Point outline[4], int columns);

// Defects, decodability and (while unknown) edge contrast of the profiles
// along the symbol's rows, with the global threshold of the block so far.
void MeasureRowProfiles(DecoderState& state, const Point outline[4], int rows, int columns);

// Reflectance non-uniformity, edge contrast and decodability of one profile
// (grey samples), against a threshold in percent; -1 for what cannot be
// established. Exposed for tests.
struct ProfileMeasures {
    float defect = -1;        // percent
    float edgeContrast = -1;  // percent
    float decodability = -1;  // fraction
};
ProfileMeasures MeasureProfile(const int* samples, int count, float threshold, int columns);

}  // namespace symdec::pdf417
