#include "qr/alignment_correction.h"

#include <algorithm>

#include "qr/sampling.h"

namespace symdec::qr {
namespace {

// Search reach around the predicted centre, in modules, and its step.
constexpr double kReach = 2.5;
constexpr double kStep = 0.25;

// The image point of module coordinates (column, row), measured in modules
// from the grid's top-left corner.
PointF AtModule(const QrWorkspace& ws, double column, double row) {
    return ws.transform.Map(column / ws.size, row / ws.size);
}

// The pixel nearest to p, or -1 outside the region (and for a point that is
// not finite, which a map close to degenerate can give).
int Grey(const ImageRegion& region, PointF p) {
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < region.columnCount && p.y < region.rowCount)) return -1;
    const int column = static_cast<int>(p.x + 0.5), row = static_cast<int>(p.y + 0.5);
    return region.Contains(row, column) ? region.At(row, column) : -1;
}

// The alignment pattern's contrast at `centre`, with module steps `across`
// and `down`: the mean of its light ring minus the mean of its dark centre
// and dark outer ring (one sample per module), or -1 when a module lies
// outside the region.
int PatternContrast(const ImageRegion& region, PointF centre, PointF across, PointF down) {
    int dark = 0, light = 0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const int grey = Grey(region, centre + static_cast<double>(j) * across + static_cast<double>(i) * down);
            if (grey < 0) return -1;
            if (std::max(std::abs(i), std::abs(j)) == 1) {
                light += grey;
            } else {
                dark += grey;
            }
        }
    }
    return light / 8 - dark / 17;
}

// Solves t(u, v) = p for (u, v).
bool Unmap(const Perspective& t, PointF p, PointF& uv) {
    const double a11 = t.a - p.x * t.g, a12 = t.b - p.x * t.h, b1 = p.x - t.c;
    const double a21 = t.d - p.y * t.g, a22 = t.e - p.y * t.h, b2 = p.y - t.f;
    const double det = a11 * a22 - a12 * a21;
    if (det == 0.0) return false;
    uv = {(b1 * a22 - a12 * b2) / det, (a11 * b2 - b1 * a21) / det};
    return true;
}

PointF Centre(const FinderPattern& p) { return {static_cast<double>(p.column), static_cast<double>(p.row)}; }

}  // namespace

bool CorrectByAlignmentPattern(const ImageRegion& region, QrWorkspace& ws, const FinderTriple& triple) {
    if (ws.version < 2 || ws.transform.degenerate) return false;
    const double n = ws.size;
    const double expected = n - 6.5;  // centre of the module n - 7 in both directions
    const PointF predicted = AtModule(ws, expected, expected);
    const PointF across = AtModule(ws, expected + 1.0, expected) - predicted;
    const PointF down = AtModule(ws, expected, expected + 1.0) - predicted;

    PointF best = predicted;
    int bestContrast = -1;
    for (double dy = -kReach; dy <= kReach; dy += kStep) {
        for (double dx = -kReach; dx <= kReach; dx += kStep) {
            const PointF at = predicted + dx * across + dy * down;
            const int contrast = PatternContrast(region, at, across, down);
            if (contrast > bestContrast) {
                bestContrast = contrast;
                best = at;
            }
        }
    }
    // A pattern stands out by at least a quarter of the finder patterns' contrast.
    const int finderContrast = (triple.first.light + triple.corner.light + triple.third.light -
                                triple.first.dark - triple.corner.dark - triple.third.dark) / 3;
    if (4 * bestContrast < finderContrast) return false;

    // The map through the four centres, in unit-square coordinates of the
    // grid, re-expressed by the images of the grid's corners.
    const double near = 3.5 / n, far = (n - 3.5) / n, alignment = expected / n;
    const Perspective fromGrid =
        Perspective::SquareToQuad({near, near}, {far, near}, {alignment, alignment}, {near, far});
    const Perspective toImage =
        Perspective::SquareToQuad(Centre(triple.corner), Centre(triple.third), best, Centre(triple.first));
    if (fromGrid.degenerate || toImage.degenerate) return false;
    const PointF gridCorners[4] = {{0.0, 1.0}, {0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}};  // P0..P3
    Quad corners;
    for (int i = 0; i < 4; ++i) {
        PointF uv;
        if (!Unmap(fromGrid, gridCorners[i], uv)) return false;
        corners[static_cast<size_t>(i)] = toImage.Map(uv.x, uv.y);
    }
    ws.corners = corners;
    MapOntoCorners(ws);
    return true;
}

}  // namespace symdec::qr
