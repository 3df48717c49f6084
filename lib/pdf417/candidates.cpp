/*
 * Turns the collected start and stop columns into four-cornered candidate outlines. PairColumns
 * first records for each column the nearest facing column of the other kind; CandidateBuilder then
 * forms an outline in pass coordinates from a mutual pair, a column and its one-way partner, or a
 * single start column, extends it over the patterns and drops it when it lies on a decoded symbol.
 * CheckCandidateGeometry filters the shape, and passing outlines are converted to image
 * coordinates and pushed into state.candidates. Build reads the partner fields, so pairing must
 * come first.
 */
#include "pdf417/candidates.h"

#include <algorithm>
#include <cmath>

#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

// Starting best measure: only pairs measuring less than it become partners.
constexpr float kNoPartner = 1e6f;

struct ImageEnds {
    Point first;  // the end at the symbol's first row for an upright symbol
    Point last;
};

// A column's ends in image coordinates, ordered along its pass's scan
// direction turned a quarter turn clockwise.
ImageEnds EndsOf(const Raster& raster, const CollectedColumn& c) {
    const PassView view(raster, c.pass);
    const Point a = view.ToImage(c.column.first), b = view.ToImage(c.column.last);
    // Swapping the ends of a mirrored pass keeps first and last on the same side of the symbol
    // whichever pass found the column.
    return c.pass.Mirrored() ? ImageEnds{b, a} : ImageEnds{a, b};
}

// Four orientation tests: both ends of a must lie on one side of the line through b's ends and
// both ends of b on the opposite-signed side of the line through a's, so columns that cross or
// turn away from each other never pair.
bool FaceEachOther(const ImageEnds& a, const ImageEnds& b) {
    return Cross(a.first - b.last, a.first - b.first) > 0 && Cross(a.last - b.last, a.last - b.first) > 0 &&
           Cross(b.first - a.last, b.first - a.first) < 0 && Cross(b.last - a.last, b.last - a.first) < 0;
}

// Smaller is better: it grows with the gap between the columns and with any offset between their
// ends.
float PairMeasure(const ImageEnds& a, const ImageEnds& b) {
    return Distance(a.first, b.first) + Distance(a.last, b.last);
}

// The column's mean width measured across the column.
float WidthAcross(const Column& column) {
    const float length = Distance(column.first, column.last);
    // A column of at most 1 pixel keeps the plain mean width, so the ratio never divides by a
    // near-zero length.
    return length > 1 ? column.MeanWidth() * column.Extent() / length : column.MeanWidth();
}

Point NormalOf(const Column& column) {
    const Point u = Unit(column.last - column.first);
    return {-u.col, u.row};
}

// Extends the outline from just before the start pattern to just after the
// 18-module stop pattern.
void Extend(Candidate& c) {
    // The width spans the 17-module start pattern. Example: width 34 gives module 2, so the start
    // side moves 0.24 pixels outward and the far side 36.24 pixels beyond the found corners.
    const float module = c.width / 17;
    for (int i = 0; i < 4; ++i) c.extended[i] = c.found[i];
    for (const auto& [from, to] : {std::pair{kP0, kP3}, std::pair{kP1, kP2}}) {
        const Point edge = c.found[to] - c.found[from];
        // A degenerate edge has no direction; its extended corners stay at the found ones.
        if (Length(edge) <= 1) continue;
        const Point direction = Unit(edge);
        c.extended[from] = c.found[from] - (0.12f * module) * direction;
        c.extended[to] = c.found[to] + (18.12f * module) * direction;
    }
}

void ToImage(const Raster& raster, Candidate& c) {
    const PassView view(raster, c.pass);
    for (int i = 0; i < 4; ++i) {
        c.found[i] = view.ToImage(c.found[i]);
        c.extended[i] = view.ToImage(c.extended[i]);
    }
}

enum class Kind { kMutualPair, kStartWithPartner, kStopWithPartner, kOneSided };

class CandidateBuilder {
public:
    explicit CandidateBuilder(DecoderState& state) : state_(state) {}

    // Forms the candidate of a kind from column `index` (a stop column for
    // kStopWithPartner); false when it cannot be formed or lies on a symbol
    // already decoded.
    bool Build(Kind kind, int index, Candidate& c) const {
        const bool fromStop = kind == Kind::kStopWithPartner;
        const auto& own = fromStop ? state_.collectedStop[index] : state_.collectedStart[index];
        const int partner = own.partner;
        // Pairing picks the nearest facing column in each direction separately, so a start's
        // partner need not choose it back; only a pair that does passes as mutual.
        if (kind == Kind::kMutualPair && (partner < 0 || state_.collectedStop[partner].partner != index)) return false;
        if ((kind == Kind::kStartWithPartner || fromStop) && partner < 0) return false;
        c = Candidate{};
        c.pass = own.pass;
        const Column& column = own.column;
        if (kind == Kind::kOneSided) {
            // Measured across the column: the far side is placed by it, and
            // along a tilted scan line a pattern looks wider.
            c.width = WidthAcross(column);
            const Point n = NormalOf(column);
            c.found[kP0] = column.first;
            c.found[kP1] = column.last;
            // The far side lies three pattern widths away, a provisional placement: its extended
            // top and bottom are then 3 widths plus 18.24 modules, so the length test of
            // CheckCandidateGeometry always passes them, and ReadCodewordMatrix later moves this
            // side by the column count.
            c.found[kP3] = column.first + (3 * c.width) * n;
            c.found[kP2] = column.last + (3 * c.width) * n;
            c.oneSided = true;
        } else {
            const CollectedColumn& other = fromStop ? state_.collectedStart[partner] : state_.collectedStop[partner];
            const PassView view(state_.raster, own.pass);
            const ImageEnds ends = EndsOf(state_.raster, other);
            // The other column's end that faces this column's first end.
            Point facingFirst = view.FromImage(ends.first), facingLast = view.FromImage(ends.last);
            // EndsOf ordered the other column for its own pass; converting into this pass and
            // swapping for a mirrored one puts its ends in this column's order.
            if (own.pass.Mirrored()) std::swap(facingFirst, facingLast);
            // A start column supplies P0 and P1 and its partner P3 and P2; built from a stop
            // column the roles reverse.
            const int ownFirst = fromStop ? kP3 : kP0, ownLast = fromStop ? kP2 : kP1;
            const int otherFirst = fromStop ? kP0 : kP3, otherLast = fromStop ? kP1 : kP2;
            c.found[ownFirst] = column.first;
            c.found[ownLast] = column.last;
            c.found[otherFirst] = facingFirst;
            c.found[otherLast] = facingLast;
            c.width = kind == Kind::kMutualPair ? (WidthAcross(column) + WidthAcross(other.column)) / 2
                                                : (column.MeanWidth() + other.column.MeanWidth()) / 2;
        }
        Extend(c);
        if (state_.decodedCount > 0) {
            // The overlap test needs image coordinates, so a copy is converted and c stays in pass
            // coordinates for the geometry check.
            Candidate image = c;
            ToImage(state_.raster, image);
            if (OverlapsDecoded(image.extended, state_.decoded, state_.decodedCount)) return false;
        }
        return true;
    }

private:
    DecoderState& state_;
};

// The candidates when one result is wanted: for the start columns with the
// most hits (a column of a few chance matches may be the longest), the
// first outline that passes its shape check of the column as a mutual pair,
// with its partner, or on its own. Returns their number, or the failure of
// the first column's last outline.
int SingleResultCandidates(DecoderState& state, const CandidateBuilder& builder) {
    constexpr int kTriedColumns = 3;
    int order[kMaxColumns];
    const int columns = state.collectedStart.size();
    for (int i = 0; i < columns; ++i) order[i] = i;
    std::stable_sort(order, order + columns, [&](int a, int b) {
        return state.collectedStart[a].column.hitCount > state.collectedStart[b].column.hitCount;
    });
    int failure = kNotFound;
    Candidate c;
    for (int i = 0; i < columns && i < kTriedColumns; ++i) {
        for (const Kind kind : {Kind::kMutualPair, Kind::kStartWithPartner, Kind::kOneSided}) {
            if (kind == Kind::kOneSided && !state.options.oneSidedSearch) break;
            if (!builder.Build(kind, order[i], c)) continue;
            const int check = CheckCandidateGeometry(c, state.timer);
            if (state.timer.stopped()) return kNotFound;
            // Converted before the test, so both a pushed candidate and a rejected outline are in
            // image coordinates.
            ToImage(state.raster, c);
            if (check > 0) {
                state.candidates.Push(c);
                break;
            }
            // Only the most-hit column's failures are kept, and of its kinds the last one tried
            // overwrites the others; hasRejected is set only for a geometry error.
            if (i == 0) {
                failure = check;
                state.rejected = c;
                state.hasRejected = check == kGeometryError;
            }
        }
    }
    return state.candidates.empty() ? failure : state.candidates.size();
}

int RoundedDegrees(Point from, Point to) {
    return static_cast<int>(std::lround(std::atan2(to.row - from.row, to.col - from.col) * 180.0 / 3.14159265358979)); 
}

}  // namespace

void PairColumns(DecoderState& state) {
    auto& starts = state.collectedStart;
    auto& stops = state.collectedStop;
    if (starts.empty() || stops.empty()) return;
    ImageEnds startEnds[kMaxColumns], stopEnds[kMaxColumns];
    for (int i = 0; i < starts.size(); ++i) startEnds[i] = EndsOf(state.raster, starts[i]);
    for (int j = 0; j < stops.size(); ++j) stopEnds[j] = EndsOf(state.raster, stops[j]);
    float bestStop[kMaxColumns];
    for (int j = 0; j < stops.size(); ++j) bestStop[j] = kNoPartner;
    // In one pass over all facing pairs, each start keeps its lowest-measure stop and each stop
    // its lowest-measure start.
    for (int i = 0; i < starts.size(); ++i) {
        float best = kNoPartner;
        for (int j = 0; j < stops.size(); ++j) {
            if (!FaceEachOther(startEnds[i], stopEnds[j])) continue;
            const float measure = PairMeasure(startEnds[i], stopEnds[j]);
            if (measure < best) {
                best = measure;
                starts[i].partner = j;
            }
            if (measure < bestStop[j]) {
                bestStop[j] = measure;
                stops[j].partner = i;
            }
        }
    }
}

int CheckCandidateGeometry(const Candidate& c, DecodeTimer& timer) {
    if (c.width < 15) return kNotFound;
    const Point* p = c.extended;
    // A negative cross product at any corner means the outline is not convex in the expected
    // turning direction.
    if (Cross(p[kP2] - p[kP1], p[kP0] - p[kP1]) < 0 || Cross(p[kP3] - p[kP0], p[kP0] - p[kP1]) < 0 ||
        Cross(p[kP2] - p[kP1], p[kP3] - p[kP2]) < 0 || Cross(p[kP3] - p[kP0], p[kP3] - p[kP2]) < 0) {
        return kNotFound;
    }
    const float startSide = Distance(p[kP0], p[kP1]), stopSide = Distance(p[kP2], p[kP3]);
    const float top = Distance(p[kP0], p[kP3]), bottom = Distance(p[kP1], p[kP2]);
    // Example: width 34 (module 2) needs start and stop sides of at least 4 pixels, top and bottom
    // of at least 102, and the longer side at most 1.7 times the shorter.
    const float minimumSide = 2 * c.width / 17;
    if (startSide < minimumSide || stopSide < minimumSide || top < 3 * c.width || bottom < 3 * c.width ||
        std::max(startSide, stopSide) > 1.7f * std::min(startSide, stopSide)) {
        return kGeometryError;
    }
    // A time-out turns even a passing outline into kNotFound.
    return timer.Expired() ? kNotFound : 1;
}

bool OverlapsDecoded(const Point outline[4], const ResultRecord* decoded, int count) {
    Point centre{};
    for (int i = 0; i < 4; ++i) centre = centre + outline[i] * 0.25f;
    for (int s = 0; s < count; ++s) {
        Point corners[4];
        // Each result record holds its four corners as consecutive coordinate pairs.
        for (int i = 0; i < 4; ++i) corners[i] = {decoded[s].corners[2 * i], decoded[s].corners[2 * i + 1]};
        bool near = false;
        for (const Point& corner : corners) near = near || Distance(centre, corner) <= 5;
        if (near) return true;
        int total = 0;
        for (int i = 0; i < 4; ++i) {
            // Winding test: signed angle steps between consecutive corners, each folded into
            // (-180, 180], sum to about 360 in magnitude when the centre is inside and about 0
            // outside; the 5-degree margin absorbs the rounding. Example: the centre of a square
            // gives four steps of 90.
            int step = RoundedDegrees(centre, corners[(i + 1) % 4]) - RoundedDegrees(centre, corners[i]);
            while (step > 180) step -= 360;
            while (step <= -180) step += 360;
            total += step;
        }
        if (std::abs(total) > 5) return true;
    }
    return false;
}

int BuildCandidates(DecoderState& state) {
    state.candidates.Clear();
    state.hasRejected = false;
    PairColumns(state);
    const CandidateBuilder builder(state);
    Candidate c;
    // One wanted result tries only the three most-hit start columns and keeps at most one
    // candidate per column.
    if (state.options.maxResults < 2) return SingleResultCandidates(state, builder);
    const Kind order[] = {Kind::kMutualPair, Kind::kStartWithPartner, Kind::kStopWithPartner, Kind::kOneSided};
    for (const Kind kind : order) {
        if (kind == Kind::kOneSided && !state.options.oneSidedSearch) continue;
        const int columns = kind == Kind::kStopWithPartner ? state.collectedStop.size() : state.collectedStart.size();
        // Stops adding at candidateLimit; Push also refuses items past the list's capacity.
        for (int i = 0; i < columns && state.candidates.size() < state.candidateLimit; ++i) {
            if (!builder.Build(kind, i, c)) continue;
            const int check = CheckCandidateGeometry(c, state.timer);
            if (state.timer.stopped()) return kNotFound;
            if (check < 0) continue;
            ToImage(state.raster, c);
            state.candidates.Push(c);
        }
    }
    return state.candidates.empty() ? kNotFound : state.candidates.size();
}

}  // namespace symdec::pdf417
