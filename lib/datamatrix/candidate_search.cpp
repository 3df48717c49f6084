#include "datamatrix/candidate_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datamatrix/candidate_decode.h"
#include "datamatrix/candidate_regions.h"
#include "datamatrix/coarse_grid.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/image_preparation.h"
#include "datamatrix/result_writer.h"
#include "datamatrix/search_bookkeeping.h"
#include "datamatrix/tile_binarisation.h"

namespace symdec::dm {
namespace {

constexpr int kMinimumSide = 36;
constexpr int kSecondLookMargin = 8;
constexpr int kPolarityStatus = -2;
constexpr float kKeptForPass2 = 900.0f;

enum class Stored { Yes, Repeat, NoRoom };

// Stores a decoded candidate: a repeat of a reported symbol is dropped, and
// a text that does not fit the text buffer is not stored.
Stored StoreDecoded(DmDecoder& d, int status) {
    const int maxSymbols = d.options.maxSymbols;
    if (maxSymbols > 1 && ClearDecodedArea(d) == kRepeatedSymbol) return Stored::Repeat;
    d.candidate.halfResolution = d.search.halfResolution;
    if (!AppendDecodedRecord(d, status)) return Stored::NoRoom;
    RecordOutcome(d, kDecoded);
    if (maxSymbols == 1 || d.recordCount >= maxSymbols) d.search.finished = true;
    return Stored::Yes;
}

bool PolarityAllowed(const DmDecoder& d, int polarity) {
    if (polarity == kPolarityUnknown) return false;
    if (d.options.polarity == 1 && polarity == kLightOnDark) return false;
    return !(d.options.polarity == 2 && polarity == kDarkOnLight);
}

void ExamineCandidate(DmDecoder& d, uint8_t feature) {
    Candidate& c = d.candidate;
    if (feature == kFeatureEdge || d.search.halfResolution) {
        c.polarity = MeasurePolarity(d);
    } else {
        c.polarity = feature == kFeatureDark ? kDarkOnLight : kLightOnDark;
    }
    if (c.polarity == kPolarityUnknown) return;
    if (!PolarityAllowed(d, c.polarity)) {
        d.search.lastStatus = kPolarityStatus;
        return;
    }
    c.halfResolution = d.search.halfResolution;
    const int status = DecodeCandidate(d);
    d.search.lastStatus = status;
    if (status >= 0) {
        if (StoreDecoded(d, status) == Stored::NoRoom) d.search.finished = true;
    } else if (c.stage >= kStageLocated && d.options.searchLevel >= 3) {
        RememberFailedCandidate(d);
    }
}

void VisitCell(DmDecoder& d, int i, int j, uint8_t feature) {
    if (d.search.finished) return;
    const uint8_t value = d.grid[static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns) + static_cast<size_t>(j)];
    if (!(value & feature)) return;
    if (CandidateFromRegion(d, i, j, feature)) ExamineCandidate(d, feature);
}

// Calls visit(i, j) for the searchable cells in rings around the grid's
// centre, from the centre outward. Each ring's rows and columns are clipped
// to the searchable cells (all but the grid's outermost) before the walk.
template <class Visit>
void VisitRings(const DmDecoder& d, Visit visit) {
    const int ci = d.cellRows / 2;
    const int cj = d.cellColumns / 2;
    const int rings = std::max({ci, d.cellRows - ci, cj, d.cellColumns - cj});
    const int lastRow = d.cellRows - 2;
    const int lastColumn = d.cellColumns - 2;
    auto rowIn = [&](int i) { return i >= 1 && i <= lastRow; };
    auto columnIn = [&](int j) { return j >= 1 && j <= lastColumn; };
    for (int k = 0; k <= rings && !d.search.finished; ++k) {
        const bool top = rowIn(ci - k);
        const bool bottom = k > 0 && rowIn(ci + k);
        if (top || bottom) {
            for (int j = std::max(cj - k, 1), end = std::min(cj + k, lastColumn); j <= end; ++j) {
                if (top) visit(ci - k, j);
                if (bottom) visit(ci + k, j);
            }
        }
        const bool left = columnIn(cj - k);
        const bool right = columnIn(cj + k);
        if (left || right) {
            for (int i = std::max(ci - k + 1, 1), end = std::min(ci + k - 1, lastRow); i <= end; ++i) {
                if (left) visit(i, cj - k);
                if (right) visit(i, cj + k);
            }
        }
    }
}

// First sweep over edge cells, second over colour cells (alternating dark
// and light from one non-empty cell to the next when both are searched).
void Spiral(DmDecoder& d, int polarity) {
    VisitRings(d, [&](int i, int j) { VisitCell(d, i, j, kFeatureEdge); });
    uint8_t next = polarity == 2 ? kFeatureLight : kFeatureDark;
    VisitRings(d, [&](int i, int j) {
        const uint8_t value =
            d.grid[static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns) + static_cast<size_t>(j)];
        const uint8_t colours = value & (kFeatureDark | kFeatureLight);
        if (colours == 0) return;
        VisitCell(d, i, j, (colours & next) ? next : colours);
        if (polarity == 3) next = next == kFeatureDark ? kFeatureLight : kFeatureDark;
    });
}

struct Box {
    int top;
    int left;
    int bottom;
    int right;
};

Box BoundingBox(const std::array<Point, 4>& corners, int margin, const WorkingImage& image) {
    float top = corners[0].row, bottom = top, left = corners[0].column, right = left;
    for (const Point& p : corners) {
        top = std::min(top, p.row);
        bottom = std::max(bottom, p.row);
        left = std::min(left, p.column);
        right = std::max(right, p.column);
    }
    return {std::max(margin, static_cast<int>(top)), std::max(margin, static_cast<int>(left)),
            std::min(image.height - margin, static_cast<int>(std::ceil(bottom))),
            std::min(image.width - margin, static_cast<int>(std::ceil(right)))};
}

// Local tile size for a candidate's box: small tiles for small symbols.
int LocalTileSize(const Box& box) {
    const int height = box.bottom - box.top;
    const int width = box.right - box.left;
    if (height < 64 && width < 64) return 12;
    if (height >= 321 || width >= 321) return 24;
    return 16;
}

// Copies the unfiltered rows back over a box of the working image.
void RestoreUnfilteredBox(DmDecoder& d, const Box& box) {
    if (box.right <= box.left) return;
    WorkingImage& image = d.image;
    const size_t width = static_cast<size_t>(box.right - box.left);
    const uint8_t* half = d.current->halfImage.data();
    for (int r = box.top; r < box.bottom; ++r) {
        const unsigned char* source = d.search.halfResolution
                                          ? half + static_cast<size_t>(r) * static_cast<size_t>(image.width)
                                          : d.caller.rows[r];
        std::memcpy(image.Row(r) + box.left, source + box.left, width);
    }
}

// Every variant of the second look starts from the unfiltered rows. Only the
// first needs the whole image copied back: after it nothing but the previous
// variant's local re-binarisation writes to the working image.
struct UnfilteredRows {
    bool whole = true;
    Box rebinarised{0, 0, 0, 0};

    void Restore(DmDecoder& d) {
        if (whole) {
            RestoreUnfilteredImage(d);
            whole = false;
        } else {
            RestoreUnfilteredBox(d, rebinarised);
        }
    }
};

// Decodes a listed candidate again on the unfiltered image, re-binarised
// locally: once, or at search level 6 with two more tile sizes until a
// variant decodes.
void LookAgain(DmDecoder& d, const FailedCandidate& failed, UnfilteredRows& rows) {
    const Box box = BoundingBox(failed.corners, kSecondLookMargin, d.image);
    if (box.right - box.left < 10 || box.bottom - box.top < 10) return;
    const int tile = LocalTileSize(box);
    const int variants = d.options.searchLevel == 6 ? 3 : 1;
    const int tileSizes[3] = {tile, tile * 3 / 2, tile * 2 / 3};
    for (int v = 0; v < variants; ++v) {
        rows.Restore(d);
        const int grow = 14 + tileSizes[v];
        rows.rebinarised = {std::max(0, box.top - grow), std::max(0, box.left - grow), std::min(d.image.height, box.bottom + grow),
                            std::min(d.image.width, box.right + grow)};
        const Box& area = rows.rebinarised;
        BinariseArea(d, area.top, area.left, area.bottom, area.right, tileSizes[v]);
        Candidate& c = d.candidate;
        c = Candidate{};
        c.located = failed.corners;
        c.fit = failed.corners;
        c.otherCorner3 = failed.corners[3];
        c.polarity = failed.polarity;
        c.stage = kStageLocated;
        c.halfResolution = d.search.halfResolution;
        const int status = DecodeCandidate(d);
        d.search.lastStatus = status;
        if (status < 0) continue;
        if (StoreDecoded(d, status) != Stored::Repeat) return;
    }
}

void SecondLook(DmDecoder& d) {
    SearchState& s = d.search;
    UnfilteredRows rows;
    for (int k = 0; k < s.failedCount && !s.finished; ++k) {
        const FailedCandidate failed = s.failed[static_cast<size_t>(k)];
        const Point centre = (failed.corners[0] + failed.corners[1] + failed.corners[2] + failed.corners[3]) * 0.25f;
        if (!GridCellSet(d, centre.row, centre.column)) continue;
        LookAgain(d, failed, rows);
    }
}

// After pass 1 the list keeps its first entry and the following large ones
// (at most four in all) for pass 2; after pass 2 it is emptied.
void TrimFailedList(SearchState& s, int pass) {
    if (pass == 2 || s.failedCount == 0) {
        s.failedCount = 0;
        return;
    }
    const float first = s.failed[0].size;
    int kept = 1;
    for (int k = 1; k < s.failedCount && kept < 4; ++k) {
        const FailedCandidate& f = s.failed[static_cast<size_t>(k)];
        if (f.size >= kKeptForPass2 && 8.0f * f.size >= first) s.failed[static_cast<size_t>(kept++)] = f;
    }
    s.failedCount = kept;
}

}  // namespace

void StartSearch(DmDecoder& d) {
    SearchState& s = d.search;
    s.pass = 1;
    s.halfResolution = false;
    s.secondFit = 0;
    s.shareDark = s.shareLight = 0;
    s.lastStatus = -1;
    s.finished = false;
    s.best.reason = kReasonNone;
    s.best.cost = 10000.0f;
    s.best.stage = kStageNone;
    s.best.candidate = Candidate{};
    s.failedCount = 0;
    d.candidate = Candidate{};
}

void RestoreUnfilteredImage(DmDecoder& d) {
    if (!d.search.halfResolution) {
        RestoreCallerImage(d, d.caller.height, d.caller.width);
        return;
    }
    WorkingImage& image = d.image;
    const uint8_t* half = d.current->halfImage.data();
    image.height = image.halfHeight;
    image.width = image.halfWidth;
    image.PointRows(image.height);
    for (int r = 0; r < image.height; ++r) {
        std::memcpy(image.Row(r), half + static_cast<size_t>(r) * static_cast<size_t>(image.width), static_cast<size_t>(image.width));
    }
    image.filterShift = image.prefilterShift;
}

int SearchClassifiedGrid(DmDecoder& d, int pass, int polarity) {
    d.search.pass = pass;
    d.search.finished = false;
    // An earlier search's best-failure record only stands in until a symbol
    // decodes: it must not take the place of one decoded now.
    if (d.search.best.reason != kDecoded) d.recordCount = 0;
    Spiral(d, polarity);
    const int level = d.options.searchLevel;
    if (level >= 3 && level <= 6) {
        SecondLook(d);
        TrimFailedList(d.search, pass);
    }
    if (d.recordCount == 0) ReportBestFailure(d);
    d.current->info.count = d.recordCount;
    return d.recordCount;
}

int SearchPass(DmDecoder& d, int pass) {
    const WorkingImage& image = d.image;
    if ((image.height < 10 && image.width < 10) || image.height < kMinimumSide || image.width < kMinimumSide) return -1;
    if (pass == 1) {
        ClassifyGrid(d, d.options.polarity);
    } else {
        ReclassifyGrid(d, d.options.polarity);
    }
    return SearchClassifiedGrid(d, pass, d.options.polarity);
}

}  // namespace symdec::dm
