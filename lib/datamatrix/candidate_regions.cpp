#include "datamatrix/candidate_regions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "datamatrix/decoder_context.h"
#include "datamatrix/image_access.h"
#include "datamatrix/refinement.h"
#include "datamatrix/search_bookkeeping.h"

namespace symdec::dm {
namespace {

constexpr int kMinimumRegionCells = 14;
constexpr float kMinimumCornerScore = 20.0f;

using Cell = GridCell;

// The region's extreme cells along the axes and the diagonals.
struct Extremes {
    Cell top, left, bottom, right;              // row and column extremes
    Cell topLeft, bottomLeft, bottomRight, topRight;  // row + column and row - column extremes

    void Start(Cell c) { top = left = bottom = right = topLeft = bottomLeft = bottomRight = topRight = c; }
    void Add(Cell c) {
        if (c.i < top.i) top = c;
        if (c.i > bottom.i) bottom = c;
        if (c.j < left.j) left = c;
        if (c.j > right.j) right = c;
        if (c.i + c.j < topLeft.i + topLeft.j) topLeft = c;
        if (c.i + c.j > bottomRight.i + bottomRight.j) bottomRight = c;
        if (c.i - c.j > bottomLeft.i - bottomLeft.j) bottomLeft = c;
        if (c.i - c.j < topRight.i - topRight.j) topRight = c;
    }
};

using Quad = std::array<Point, 4>;

Point ToPoint(Cell c) { return {static_cast<float>(c.i), static_cast<float>(c.j)}; }

// The extremes of the `count` cells listed, in their growing order (the
// first of equal extremes is kept). A pass apart from the growing: that loop
// stays small, and regions too small to search skip this one.
Extremes RegionExtremes(const Cell* cells, int count) {
    Extremes extremes;
    extremes.Start(cells[0]);
    for (int k = 1; k < count; ++k) extremes.Add(cells[k]);
    return extremes;
}

// Convexity of a corner less the skew of its sides (grid units).
float CornerScore(const Quad& q, int k) {
    const Point toNext = q[static_cast<size_t>((k + 1) % 4)] - q[static_cast<size_t>(k)];
    const Point toPrevious = q[static_cast<size_t>((k + 3) % 4)] - q[static_cast<size_t>(k)];
    return CornerTurn(q, k) - std::fabs(Dot(toNext, toPrevious));
}

Point ToPixels(const WorkingImage& image, Point cell) {
    return {std::clamp(3.0f * cell.row + 0.5f, 1.0f, static_cast<float>(image.height - 2)),
            std::clamp(3.0f * cell.column + 0.5f, 1.0f, static_cast<float>(image.width - 2))};
}

// Light and dark samples on a line parallel to the side from `a` to `b`,
// `offset` pixels away from the quadrilateral's centre (negative: inside).
void CountBeside(const WorkingImage& image, Point a, Point b, Point centre, float offset, int& light, int& dark) {
    const Point side = b - a;
    const float length = Length(side);
    const Point along = side * (1.0f / length);
    Point normal{-along.column, along.row};
    if (Dot(normal, Midpoint(a, b) - centre) < 0) normal = normal * -1.0f;
    const Point start = a + normal * offset;
    for (int t = 0; t < static_cast<int>(length); ++t) {
        const int v = PixelAt(image, start + along * static_cast<float>(t));
        if (v < 0) continue;
        (v >= 128 ? light : dark)++;
    }
}

}  // namespace

int GrowRegion(DmDecoder& d, int i0, int j0, uint8_t feature) {
    const int columns = d.gridColumns;
    // Locals: the grid's byte stores would otherwise make the compiler reload
    // them from the decoder for every neighbour.
    const int lastRow = d.cellRows - 2;
    const int lastColumn = d.cellColumns - 2;
    uint8_t* grid = d.grid.data();
    Cell* queue = d.regionQueue.data();
    const int capacity = std::min(static_cast<int>(d.regionQueue.size()), kMaxRegionCells);
    int head = 0;
    int tail = 0;
    grid[i0 * columns + j0] &= static_cast<uint8_t>(~feature);
    queue[tail++] = {i0, j0};
    auto take = [&](uint8_t& value, int i, int j) {
        if (!(value & feature) || tail >= capacity) return;
        value &= static_cast<uint8_t>(~feature);
        queue[tail++] = {i, j};
    };
    // Neighbours above, below, left and right; a listed cell lies in the
    // searchable cells, so each step can only leave them on its own axis.
    while (head < tail) {
        const Cell cell = queue[head++];
        uint8_t* at = grid + static_cast<std::ptrdiff_t>(cell.i) * columns + cell.j;
        if (cell.i > 1) take(at[-columns], cell.i - 1, cell.j);
        if (cell.i < lastRow) take(at[columns], cell.i + 1, cell.j);
        if (cell.j > 1) take(at[-1], cell.i, cell.j - 1);
        if (cell.j < lastColumn) take(at[1], cell.i, cell.j + 1);
    }
    return tail;
}

int MeasurePolarity(const DmDecoder& d) {
    const auto& c = d.candidate.located;
    if (Length(c[0] - c[1]) < 13.0f || Length(c[2] - c[1]) < 13.0f) return kPolarityUnknown;
    const Point centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    int lightOut = 0, darkOut = 0, lightIn = 0, darkIn = 0;
    for (const auto& [a, b] : {std::pair{c[1], c[0]}, std::pair{c[1], c[2]}}) {
        for (float offset : {3.0f, 6.0f}) CountBeside(d.image, a, b, centre, offset, lightOut, darkOut);
        for (float offset : {-1.0f, -4.0f}) CountBeside(d.image, a, b, centre, offset, lightIn, darkIn);
    }
    if (lightOut > 2 * darkOut) return kDarkOnLight;
    if (darkOut > 2 * lightOut) return kLightOnDark;
    const float half = static_cast<float>(lightOut + darkOut) / 2;
    if (lightIn > std::max(1.25f * lightOut, half)) return kLightOnDark;
    if (darkIn > std::max(1.25f * darkOut, half)) return kDarkOnLight;
    return kPolarityUnknown;
}

bool CandidateFromRegion(DmDecoder& d, int i, int j, uint8_t feature) {
    const int cells = GrowRegion(d, i, j, feature);
    if (cells < kMinimumRegionCells) return false;
    const Extremes e = RegionExtremes(d.regionQueue.data(), cells);
    const Quad quads[2] = {{ToPoint(e.top), ToPoint(e.left), ToPoint(e.bottom), ToPoint(e.right)},
                           {ToPoint(e.topLeft), ToPoint(e.bottomLeft), ToPoint(e.bottomRight), ToPoint(e.topRight)}};
    float scores[2][4];
    float sums[2] = {0, 0};
    float highest = -1e9f;
    for (int q = 0; q < 2; ++q) {
        for (int k = 0; k < 4; ++k) {
            scores[q][k] = CornerScore(quads[q], k);
            sums[q] += scores[q][k];
            highest = std::max(highest, scores[q][k]);
        }
    }
    if (highest < kMinimumCornerScore) return false;
    const int q = sums[1] > sums[0] ? 1 : 0;
    const Quad& quad = quads[q];
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        if (scores[q][k] > scores[q][best]) best = k;
    }
    Candidate& c = d.candidate;
    c = Candidate{};
    const Point c0 = quad[static_cast<size_t>((best + 3) % 4)];
    const Point c1 = quad[static_cast<size_t>(best)];
    const Point c2 = quad[static_cast<size_t>((best + 1) % 4)];
    const bool fourCorners = 3.0f * scores[q][(best + 2) % 4] >= 2.0f * scores[q][best];
    const Point vertex = quad[static_cast<size_t>((best + 2) % 4)];
    const Point c3 = fourCorners ? vertex : c0 + c2 - c1;
    const Point middle02 = Midpoint(c0, c2);
    const Point middle13 = Midpoint(c1, c3);
    if (!GridCellSet(d, 3.0f * middle02.row, 3.0f * middle02.column) &&
        !GridCellSet(d, 3.0f * middle13.row, 3.0f * middle13.column)) {
        return false;
    }
    c.located = {ToPixels(d.image, c0), ToPixels(d.image, c1), ToPixels(d.image, c2), ToPixels(d.image, c3)};
    c.fit = c.located;
    c.otherCorner3 = ToPixels(d.image, fourCorners ? c0 + c2 - c1 : vertex);
    // Fully located only once the L is identified.
    c.stage = kStageThreeCorners;
    return true;
}

}  // namespace symdec::dm
