// The coarse classification grid of the candidate search: one byte per
// 3 x 3 pixel cell of the binarised working image.
#pragma once

#include <cstdint>

#include "symdec64.h"

namespace symdec::dm {

// Feature bits selected for the search (by the polarity option).
inline constexpr uint8_t kFeatureDark = 1;
inline constexpr uint8_t kFeatureLight = 2;
inline constexpr uint8_t kFeatureEdge = 4;
inline constexpr uint8_t kCellVisited = 8;
inline constexpr uint8_t kCellDark = 32;
inline constexpr uint8_t kCellLight = 64;
inline constexpr uint8_t kCellEdge = 128;

// Classifies every cell of the current working image (cells 1 .. H/3 - 2 by
// 1 .. W/3 - 2; the others become 0) from samples around its centre pixel.
// `polarity` (1 dark, 2 light, 3 both) selects the feature bits.
void ClassifyGrid(DmDecoder& decoder, int polarity);

// Classifies the still non-zero cells again on the pass-2 image with fixed
// levels (dark below 48, light above 207).
void ReclassifyGrid(DmDecoder& decoder, int polarity);

}  // namespace symdec::dm
