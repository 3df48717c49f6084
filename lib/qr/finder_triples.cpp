/*
 * Chooses triples of finder patterns from the table and tests them against the image.
 * TripleSearch::Next keeps entry 0 fixed and walks the pairs (j_, k_) after it, keeping its
 * counters between calls so each call resumes after the last triple returned. A pattern that joins
 * no triple is moved to microCandidates and removed from the table. Arrange orders a triple around
 * its corner and tests its shape and the corner's stone, and CheckTriple then samples pixels
 * beside each pattern. Both Next and CheckTriple return 0 on success and 2 otherwise.
 */
#include "qr/finder_triples.h"

#include <cmath>
#include <cstdlib>

#include "qr/geometry.h"

namespace symdec::qr {
namespace {

PointF Centre(const FinderPattern& p) { return {static_cast<double>(p.column), static_cast<double>(p.row)}; }

bool SizesCompatible(const FinderPattern& a, const FinderPattern& b) {
    // Sizes must be within a factor of 3/2: sizes 10 and 15 pass (20 ≤ 45, 30 ≤ 30), while 10 and
    // 16 fail (32 > 30).
    return 2 * a.size <= 3 * b.size && 2 * b.size <= 3 * a.size;
}

double Distance2(const FinderPattern& a, const FinderPattern& b) {
    const PointF d = Centre(a) - Centre(b);
    return Dot(d, d);
}

// The axes of a stone: from the middle of one side to the middle of the
// opposite side.
bool StoneAxisParallel(const FinderPattern& p, PointF u, PointF v) {
    auto corner = [&](int i) {
        return PointF{static_cast<double>(p.stone[static_cast<size_t>(i % 4)].column),
                      static_cast<double>(p.stone[static_cast<size_t>(i % 4)].row)};
    };
    auto middle = [&](int i) { return 0.5 * (corner(i) + corner(i + 1)); };
    // Axis 0 joins the middles of sides 1–2 and 3–0, and axis 1 those of sides 2–3 and 0–1. Axes
    // under 2 pixels are skipped, so a stone left all zero never matches and its triple is
    // rejected.
    for (int axis = 0; axis < 2; ++axis) {
        const PointF a = middle(axis + 1) - middle(axis + 3);
        const double length = Length(a);
        if (length < 2.0) continue;
        for (const PointF& side : {u, v}) {
            const double sideLength = Length(side);
            if (sideLength > 0.0 && std::abs(Dot(a, side)) >= 0.97 * length * sideLength) return true;
        }
    }
    return false;
}

// Arranges three patterns (in table order) and applies the geometry test.
bool Arrange(const FinderPattern& p0, const FinderPattern& p1, const FinderPattern& p2, bool relaxed,
             FinderTriple& triple) {
    const FinderPattern* ordered[3] = {&p0, &p1, &p2};
    // The corner has the smallest sum of squared distances to the other two.
    int cornerIndex = 0;
    double best = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double sum = Distance2(*ordered[i], *ordered[(i + 1) % 3]) + Distance2(*ordered[i], *ordered[(i + 2) % 3]);
        // Ties keep the earlier index.
        if (i == 0 || sum < best) {
            best = sum;
            cornerIndex = i;
        }
    }
    const FinderPattern& corner = *ordered[cornerIndex];
    const FinderPattern* second = ordered[(cornerIndex + 1) % 3];
    const FinderPattern* third = ordered[(cornerIndex + 2) % 3];
    // Since u = second − corner and v = corner − third, Cross(u, v) below equals this product
    // after the swap. A nearly collinear triple keeps it small either way and fails the next test.
    if (Cross(Centre(*third) - Centre(corner), Centre(*second) - Centre(corner)) < 1.0) std::swap(second, third);

    const PointF u = Centre(*second) - Centre(corner);
    const PointF v = Centre(corner) - Centre(*third);
    const double uu = Dot(u, u), vv = Dot(v, v);
    const double minimumSide = corner.size + (relaxed ? 6 : 0);
    const PointF diagonal = Centre(*second) - Centre(*third);
    // The legs must be near perpendicular. Unit legs 60° apart give a cross of 0.87 against a dot
    // of 0.5 and fail, while legs 90° apart give a dot of 0 and pass.
    if (Cross(u, v) < 2.0 * std::abs(Dot(u, v))) return false;
    // The comparison is on squares, so leg lengths may differ by a factor of 2, or about 1.73 when
    // relaxed.
    if (uu > 4.0 * vv || vv > 4.0 * uu) return false;
    if (relaxed && (uu > 3.0 * vv || vv > 3.0 * uu)) return false;
    const double minimum2 = minimumSide * minimumSide;
    // Size 21, relaxed, gives a minimum of 27, so a leg of exactly 27 pixels (729) fails.
    if (uu <= minimum2 || vv <= minimum2 || Dot(diagonal, diagonal) <= minimum2) return false;
    if (!StoneAxisParallel(corner, u, v)) return false;
    triple.first = *second;
    triple.corner = corner;
    triple.third = *third;
    return true;
}

}  // namespace

// Pairs run j < k with k_ moving fastest, and k_ resets to j_ + 1. Returns false once no pair is
// left.
bool TripleSearch::Advance(int count) {
    if (++k_ < count) return true;
    ++j_;
    k_ = j_ + 1;
    return k_ < count;
}

int TripleSearch::Next(FinderTable& table, bool relaxed, FinderTriple& triple,
                       std::vector<FinderPattern>& microCandidates) {
    while (table.count >= 3) {
        for (; j_ < table.count - 1 && k_ < table.count; Advance(table.count)) {
            const FinderPattern& a = table.entries[0];
            const FinderPattern& b = table.entries[static_cast<size_t>(j_)];
            const FinderPattern& c = table.entries[static_cast<size_t>(k_)];
            if (!SizesCompatible(a, b) || !SizesCompatible(a, c) || !SizesCompatible(b, c)) continue;
            if (Arrange(a, b, c, relaxed, triple)) {
                triple.tableIndex = {0, j_, k_};
                // Steps past the pair just returned, so the next call starts with the following
                // pair.
                Advance(table.count);
                return 0;
            }
        }
        microCandidates.push_back(table.entries[0]);
        table.RemoveAt(0);
        Restart();
    }
    return 2;
}

int CheckTriple(const ImageRegion& region, const FinderTriple& triple) {
    const FinderPattern& f = triple.first;
    const FinderPattern& c = triple.corner;
    const FinderPattern& t = triple.third;
    // d completes the parallelogram f + t − c. In the cycle f, c, t, d, both deltas of a pattern
    // point from a neighbour to it, which is outwards.
    const PixelPoint d{f.column + t.column - c.column, f.row + t.row - c.row};
    const PixelPoint cycle[4] = {{f.column, f.row}, {c.column, c.row}, {t.column, t.row}, d};
    const FinderPattern* patterns[3] = {&f, &c, &t};
    int failures = 0;
    for (int index = 0; index < 3; ++index) {
        const FinderPattern& p = *patterns[index];
        const PixelPoint prev = cycle[(index + 3) % 4];
        const PixelPoint next = cycle[(index + 1) % 4];
        const PixelPoint deltas[2] = {{p.column - prev.column, p.row - prev.row}, {p.column - next.column, p.row - next.row}};
        int lengths[2];
        for (int i = 0; i < 2; ++i) {
            lengths[i] = static_cast<int>(std::sqrt(static_cast<double>(deltas[i].column) * deltas[i].column +
                                                    static_cast<double>(deltas[i].row) * deltas[i].row));
        }
        // A pattern closer than 10 pixels to a neighbour rejects the triple at once.
        if (lengths[0] < 10 || lengths[1] < 10) return 2;
        const int64_t s = p.size;
        // Offset k * s / 8 (along) or k * s / 4 (across) of a unit vector, in
        // integers (64 bits: sizes and distances go up to the longest line).
        auto along = [&](int which, int k, int eighths) {
            // Example: size 21, k 6, eighths 8, delta (100, 0) and length 100 give 126·100/800 =
            // 15.75, truncated to a column offset of 15.
            const int64_t scale = k * s, divisor = static_cast<int64_t>(eighths) * lengths[which];
            return PixelPoint{static_cast<int>(scale * deltas[which].column / divisor),
                              static_cast<int>(scale * deltas[which].row / divisor)};
        };
        auto grey = [&](PixelPoint q) { return region.AtOr(q.row, q.column, 0); };
        int radius[2];
        PixelPoint probe[2];
        // Steps outwards from 6/8 to 12/8 of the size. It stops when the three-pixel sum drops by
        // more than 10 and its average falls below the threshold. radius keeps that step, or 6
        // when there is none, and probe keeps the last point sampled.
        for (int out = 0; out < 2; ++out) {
            const int across = 1 - out;
            const PixelPoint side = along(across, 1, 4);
            int previous = 0;
            radius[out] = 6;
            for (int k = 6; k <= 12; ++k) {
                const PixelPoint step = along(out, k, 8);
                const PixelPoint q{p.column + step.column, p.row + step.row};
                probe[out] = q;
                const int value = grey({q.column - side.column, q.row - side.row}) + grey(q) +
                                  grey({q.column + side.column, q.row + side.row});
                if (k > 6 && value < previous - 10 && value < 3 * p.threshold) {
                    radius[out] = k;
                    break;
                }
                previous = value;
            }
        }
        // Samples a block 5/8 to 8/8 of the size beyond each probe, spanning 0 to radius[across] +
        // 4 eighths away from the other neighbour. Each in-region pixel darker than the threshold
        // is a failure.
        for (int out = 0; out < 2; ++out) {
            const int across = 1 - out;
            for (int m = 5; m <= 8; ++m) {
                const PixelPoint beyond = along(out, m, 8);
                for (int t = 0; t <= radius[across] + 4; ++t) {
                    const PixelPoint side = along(across, t, 8);
                    const int row = probe[out].row + beyond.row + side.row;
                    const int column = probe[out].column + beyond.column + side.column;
                    if (region.Contains(row, column) && region.At(row, column) < p.threshold) ++failures;
                }
            }
        }
    }
    // Failures add up over all three patterns.
    return failures >= 13 ? 2 : 0;
}

}  // namespace symdec::qr
