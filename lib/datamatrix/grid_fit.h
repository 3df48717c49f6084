// Module grid fit: the symbol size, the symbol-to-image transform, the
// timing-pattern shares and the grid offset of a candidate whose L is known.
#pragma once

#include <array>
#include <limits>

#include "datamatrix/geometry.h"
#include "symdec64.h"

namespace symdec::dm {

// The transform taking symbol (0, 0), (1, 0), (0, 1), (1, 1) to corners 0, 3,
// 1, 2; false when the corners are degenerate (the sides at corner 2 span
// less than 100 square pixels).
bool BuildTransform(const std::array<Point, 4>& corners, Transform& transform);

// 0 .. 100: how badly the timing and alignment patterns that an R x C grid
// predicts, shifted by (du, dw), match the image; 100 when a line leaves the
// image. `tolerant` selects the measure of the second fit. Once the cost is
// sure to reach `stopAt`, the count stops and `stopAt` is returned.
float TimingCost(const DmDecoder& decoder, int rows, int columns, float du, float dw, bool tolerant,
                 float stopAt = std::numeric_limits<float>::infinity());

// Fits the candidate's grid (decoder.candidate): sets the size, pitches,
// transform, grid offset, shares and `gridCost`, the only verdict.
void FitGrid(DmDecoder& decoder);

}  // namespace symdec::dm
