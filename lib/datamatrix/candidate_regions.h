// Growing candidate regions over the coarse grid and turning them into
// candidate quadrilaterals.
#pragma once

#include <cstdint>

#include "symdec64.h"

namespace symdec::dm {

// The most cells one region queues. Growth stops taking cells there: the
// cells not taken keep their feature bit, so they can seed regions of their
// own later in the search.
constexpr int kMaxRegionCells = 31992;

// Grows the 4-connected region of cells carrying `feature` from cell (i0, j0)
// (a searchable cell), breadth first, clearing the bit from each cell as it
// is queued, up to kMaxRegionCells cells; lists them in decoder.regionQueue in
// growing order and returns their number.
int GrowRegion(DmDecoder& decoder, int i0, int j0, uint8_t feature);

// Grows the 4-connected region of cells carrying `feature` from cell (i, j)
// (a searchable cell: rows 1 .. cellRows - 2, columns 1 .. cellColumns - 2),
// clearing the bit as it goes, and turns it into decoder.candidate (located
// corners in working-image pixels, stage 3 or 4). False when the region is
// too small, has no clear corner, or lies in an area already decoded.
bool CandidateFromRegion(DmDecoder& decoder, int i, int j, uint8_t feature);

// The polarity of the candidate's symbol judged from the grey levels just
// outside and inside the two sides at corner 1: 0 dark on light, 255 light
// on dark, 127 undecided.
int MeasurePolarity(const DmDecoder& decoder);

}  // namespace symdec::dm
