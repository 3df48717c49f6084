/*
 * Keeps the search's bookkeeping across candidates. RecordOutcome runs after each candidate and
 * keeps the best failure: a copy of the candidate and of its module matrix. It stops doing so once
 * a symbol is decoded. At the end of a pass, ReportBestFailure restores that copy and writes
 * record 0 from it. The coarse grid d.grid has one cell per three working-image pixels and marks
 * where symbols may still lie. ClearDecodedArea zeroes the cells under a decoded symbol, which
 * both detects repeated symbols and drops pending failed candidates. RememberFailedCandidate keeps
 * those candidates sorted by area, largest first.
 */
#include "datamatrix/search_bookkeeping.h"

#include <algorithm>
#include <cmath>

#include "datamatrix/decoder_context.h"
#include "datamatrix/result_writer.h"

namespace symdec::dm {
namespace {

// Fill value for a stored matrix whose modules were never corrected; it is neither the 0 nor the 1
// of a sampled module.
constexpr uint8_t kUnknownModule = 128;
// Minimum of |cross| of corner 1's two sides, in squared working-image pixels.
constexpr int kMinimumFailedSize = 120;

Point Centre(const std::array<Point, 4>& c) {
    return {(c[0].row + c[1].row + c[2].row + c[3].row) / 4, (c[0].column + c[1].column + c[2].column + c[3].column) / 4};
}

void TakeBestFailure(DmDecoder& d, int reason) {
    BestFailure& best = d.search.best;
    const Candidate& c = d.candidate;
    best.reason = reason;
    best.cost = c.gridCost;
    best.stage = c.stage;
    // Before location, only the reason, cost and stage change; the candidate and matrix copies
    // stay as they were.
    if (c.stage < kStageLocated) return;
    best.candidate = c;
    best.candidate.halfResolution = d.search.halfResolution;
    // Only a correction failure keeps the sampled matrix, which DecodeSymbol may have left
    // transposed.
    if (reason == kReasonCorrection) {
        best.matrix = d.symbol.matrix;
    } else {
        best.matrix.fill(kUnknownModule);
    }
}

// Inside a convex quadrilateral of either orientation.
bool InsideQuad(const std::array<Point, 4>& q, float row, float column) {
    // A point is inside when the cross products against the four sides never take both signs; a
    // point on a side (a zero product) counts as inside.
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[static_cast<size_t>(i)];
        const float side = Cross(q[static_cast<size_t>((i + 1) % 4)] - a, Point{row, column} - a);
        negative = negative || side < 0.0f;
        positive = positive || side > 0.0f;
    }
    return !(negative && positive);
}

}  // namespace

bool GridCellSet(const DmDecoder& d, float row, float column) {
    // One cell per three pixels, rounded to the nearest: row 4.4 gives cell 1 (1.97 truncated),
    // row 4.6 gives cell 2.
    const int i = static_cast<int>(row / 3.0f + 0.5f);
    const int j = static_cast<int>(column / 3.0f + 0.5f);
    // Points outside the grid count as cleared.
    if (i < 0 || j < 0 || i >= d.gridRows || j >= d.gridColumns) return false;
    return d.grid[static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns) + static_cast<size_t>(j)] != 0;
}

void RecordOutcome(DmDecoder& d, int reason) {
    BestFailure& best = d.search.best;
    // kDecoded freezes the record: every later failure returns at the next check.
    if (reason == kDecoded) {
        best.reason = kDecoded;
        d.current->info.notDecoded = 0;
        return;
    }
    if (best.reason == kDecoded) return;  // a symbol was stored: failures no longer count
    const Candidate& c = d.candidate;
    if (best.reason == kReasonNone) {
        TakeBestFailure(d, reason);
        return;
    }
    // A replacement must be located, cheaper, and of a reason no lower than the best's. For
    // example, a best size failure with cost 5 is replaced by a correction failure or a size
    // failure with cost 4.
    if (c.stage >= kStageLocated && c.gridCost < best.cost && reason >= best.reason) {
        TakeBestFailure(d, reason);
        return;
    }
    // A location failure that is the best gives way to any later reason, but only as an unlocated
    // failure with module counts of -1.
    if (best.reason == kReasonLocation) {
        best.reason = reason;
        best.stage = kStageNone;
        best.candidate.moduleRows = best.candidate.moduleColumns = -1;
    }
}

void ReportBestFailure(DmDecoder& d) {
    BestFailure& best = d.search.best;
    if (best.reason == kDecoded) return;
    d.current->info.notDecoded = best.reason;
    const bool located = best.stage >= kStageLocated;
    if (located) {
        // Restores the located copy, so WriteFailureRecord and its grading see that candidate and
        // its matrix.
        d.candidate = best.candidate;
        d.symbol.matrix = best.matrix;
    } else {
        d.candidate = Candidate{};
    }
    WriteFailureRecord(d, d.search.lastStatus, located);
    // An unlocated failure still writes record 0, but the count stays 0.
    d.recordCount = located ? 1 : 0;
    d.current->info.count = d.recordCount;
}

int ClearDecodedArea(DmDecoder& d) {
    const Candidate& c = d.candidate;
    std::array<Point, 4> grid;
    // The fitted corners, given in working-image pixels, converted to grid cells.
    for (int i = 0; i < 4; ++i) grid[static_cast<size_t>(i)] = c.fit[static_cast<size_t>(i)] * (1.0f / 3.0f);
    const Point centre = Centre(grid);
    // A cleared centre means this symbol's area was cleared by an earlier decode.
    if (!GridCellSet(d, centre.row * 3.0f, centre.column * 3.0f)) return kRepeatedSymbol;
    // The quadrilateral grown by two cells.
    std::array<Point, 4> grown;
    for (int i = 0; i < 4; ++i) {
        const Point away = grid[static_cast<size_t>(i)] - centre;
        // Length is kept above 1e-3 so a corner lying at the centre does not cause a division by
        // zero.
        const float length = std::max(Length(away), 1e-3f);
        // Each corner moves 2 × 1.4143 cells outward along its centre line, so the sides of a
        // square move out by about two cells.
        grown[static_cast<size_t>(i)] = grid[static_cast<size_t>(i)] + away * (2.0f * 1.4143f / length);
    }
    float top = grown[0].row, bottom = top, left = grown[0].column, right = left;
    for (const Point& p : grown) {
        top = std::min(top, p.row);
        bottom = std::max(bottom, p.row);
        left = std::min(left, p.column);
        right = std::max(right, p.column);
    }
    // The bounding box of the grown corners, clamped to the grid.
    const int i0 = std::max(0, static_cast<int>(std::floor(top)));
    const int i1 = std::min(d.gridRows - 1, static_cast<int>(std::ceil(bottom)));
    const int j0 = std::max(0, static_cast<int>(std::floor(left)));
    const int j1 = std::min(d.gridColumns - 1, static_cast<int>(std::ceil(right)));
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            if (InsideQuad(grown, static_cast<float>(i), static_cast<float>(j))) {
                d.grid[static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns) + static_cast<size_t>(j)] = 0;
            }
        }
    }
    // Pending failed candidates inside the symbol are dropped.
    SearchState& s = d.search;
    int kept = 0;
    for (int k = 0; k < s.failedCount; ++k) {
        // Failed candidates' corners are in pixels, which GridCellSet expects; survivors keep
        // their order.
        const Point at = Centre(s.failed[static_cast<size_t>(k)].corners);
        if (GridCellSet(d, at.row, at.column)) s.failed[static_cast<size_t>(kept++)] = s.failed[static_cast<size_t>(k)];
    }
    s.failedCount = kept;
    return 0;
}

void RememberFailedCandidate(DmDecoder& d) {
    const Candidate& c = d.candidate;
    SearchState& s = d.search;
    const Point centre = Centre(c.located);
    // Twice the area of triangle 0-1-2, which equals the area for a parallelogram.
    const float size = std::fabs(Cross(c.located[0] - c.located[1], c.located[2] - c.located[1]));
    if (!GridCellSet(d, centre.row, centre.column) || size < kMinimumFailedSize) return;
    for (int k = 0; k < s.failedCount; ++k) {
        const FailedCandidate& f = s.failed[static_cast<size_t>(k)];
        const Point other = Centre(f.corners);
        // Duplicates: area within 10%, centres within 5% of √area, and corners 0 and 2 within
        // twice that. For area 400 the tolerance is 1 pixel, so those corners must lie within 2
        // pixels.
        const float tolerance = 0.05f * std::sqrt(size);
        if (std::fabs(f.size - size) < 0.1f * size && Length(other - centre) < tolerance &&
            Length(f.corners[0] - c.located[0]) < 2 * tolerance && Length(f.corners[2] - c.located[2]) < 2 * tolerance) {
            return;
        }
    }
    // The insertion point keeps the list sorted by size, largest first; an equal size goes after
    // the existing entries.
    int at = s.failedCount;
    while (at > 0 && s.failed[static_cast<size_t>(at - 1)].size < size) --at;
    // A candidate smaller than every entry of a full list is dropped.
    if (at >= kMaxFailedCandidates) return;
    // When the list is full, the shift overwrites its smallest entry.
    const int last = std::min(s.failedCount, kMaxFailedCandidates - 1);
    for (int k = last; k > at; --k) s.failed[static_cast<size_t>(k)] = s.failed[static_cast<size_t>(k - 1)];
    s.failed[static_cast<size_t>(at)] = {c.located, c.polarity, size};
    s.failedCount = std::min(s.failedCount + 1, kMaxFailedCandidates);
}

}  // namespace symdec::dm
