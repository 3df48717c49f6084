// The outline of a symbol: four edge lines fitted to the transitions between
// the symbol and its surroundings, and their intersections, the corners onto
// which the module grid is mapped.
#pragma once

#include <array>
#include <vector>

#include "qr/finder_triples.h"
#include "qr/geometry.h"
#include "qr/image_region.h"

namespace symdec::qr {

// Corners of the module grid: P1 at module row 0, column 0 (top-left of an
// upright symbol), P2 at the end of module row 0, P0 at the end of module
// column 0, P3 opposite P1. Indexed P0..P3.
using Quad = std::array<PointF, 4>;

// What the edge fitting needs: one point beyond each corner of the symbol,
// in the order bottom-left, top-left, top-right, bottom-right (beyond the
// first, corner and third finder patterns of a triple and the fourth corner).
struct OutlineInput {
    std::array<PixelPoint, 4> outward{};
    PointF centre;
    int firstThreshold = 0;  // contrast threshold of the first transition line
    double module = 0.0;     // module estimate in pixels
    int meanSize = 0;        // mean finder size, bounds the points kept per run
    double outsideLimit = 4.0;  // support counting stops beyond this many modules outside
};

class OutlineFitter {
public:
    explicit OutlineFitter(int lineCapacity);

    // Outline of the symbol of a triple. Returns 0, 2 or 3.
    int FitTriple(const ImageRegion& region, const FinderTriple& triple, bool relaxedGeometry, Quad& corners);

    // Transition points, edge lines and corners from prepared outward points.
    // Returns 0, 2 (an edge without a line) or 3 (too few points, too many
    // runs, parallel edges or a quadrilateral of the wrong shape).
    int FitEdges(const ImageRegion& region, const OutlineInput& input, Quad& corners);

private:
    struct Run {
        double sumX = 0.0;
        double sumY = 0.0;
        int count = 0;
        int stored = 0;
        PixelPoint last{};
        std::array<PixelPoint, 35> points{};
    };

    void RelaxedOutwardPoints(const ImageRegion& region, const FinderTriple& triple, PointF centre,
                              std::array<PixelPoint, 4>& outward);
    void Sweep(const ImageRegion& region, PixelPoint a0, PixelPoint a1, PixelPoint b0, PixelPoint b1, int t0,
               std::vector<PixelPoint>& entries, std::vector<PixelPoint>& exits);
    int WalkLine(const ImageRegion& region, PixelPoint from, PixelPoint to, int threshold, PixelPoint& entry,
                 bool& hasEntry, PixelPoint& exit, bool& hasExit);
    int FitEdgeLine(const std::vector<PixelPoint>& points, const OutlineInput& input, LineF& line);
    int BuildRuns(const std::vector<PixelPoint>& points, const OutlineInput& input);

    std::vector<PixelPoint> rasterA_;
    std::vector<PixelPoint> rasterB_;
    std::vector<PixelPoint> linePoints_;  // a line's pixels for WalkSegment
    std::vector<int> lineValues_;         // and their grey levels
    std::array<int, 256> lineHistogram_{};  // grey levels of the current line
    int linePixelCount_ = 0;
    std::array<std::vector<PixelPoint>, 4> edgePoints_;
    std::vector<Run> runs_;
};

}  // namespace symdec::qr
