// What the search for start and stop patterns produces: hits on scan lines,
// columns of hits, and candidate symbols, in the coordinates of a scan
// orientation ("pass"): (line, position) with the line in Point::row and the
// position along it in Point::col.
#pragma once

#include <algorithm>

#include "pdf417/geometry.h"
#include "pdf417/raster.h"

namespace symdec::pdf417 {

// (transposed, reversed): rows scanned from the first or the last column,
// or columns scanned from the first or the last row.
struct PassOrientation {
    bool transposed = false;
    bool reversed = false;
    // The pass coordinates are a mirror image of the image's.
    bool Mirrored() const { return transposed != reversed; }
};

// The image seen in the coordinates of one pass.
class PassView {
public:
    PassView(const Raster& raster, PassOrientation pass) : raster_(raster), pass_(pass) {}

    PassOrientation pass() const { return pass_; }
    const Raster& raster() const { return raster_; }
    int LineCount() const { return pass_.transposed ? raster_.columns() : raster_.rows(); }
    int LineLength() const { return pass_.transposed ? raster_.rows() : raster_.columns(); }

    // Sample `position` of scan line `line` (white outside the readable area).
    int Pixel(int line, int position) const {
        if (!pass_.transposed) return raster_.At(line, pass_.reversed ? raster_.columns() - 1 - position : position);
        return raster_.At(pass_.reversed ? raster_.rows() - 1 - position : position, line);
    }
    int PixelAt(Point p) const { return Pixel(Raster::Floor(p.row), Raster::Floor(p.col)); }
    // Samples `from` .. `from + count - 1` of scan line `line`.
    void ReadLine(int line, int from, int count, int* out) const;
    bool InImage(Point p) const {
        return p.row >= 0 && p.row < LineCount() && p.col >= 0 && p.col < LineLength();
    }

    Point ToImage(Point p) const {
        if (!pass_.transposed) return {p.row, pass_.reversed ? raster_.columns() - p.col : p.col};
        return {pass_.reversed ? raster_.rows() - p.col : p.col, p.row};
    }
    Point FromImage(Point p) const {
        if (!pass_.transposed) return {p.row, pass_.reversed ? raster_.columns() - p.col : p.col};
        return {p.col, pass_.reversed ? raster_.rows() - p.row : p.row};
    }

private:
    const Raster& raster_;
    PassOrientation pass_;
};

inline void PassView::ReadLine(int line, int from, int count, int* out) const {
    const int length = LineLength();
    const int first = pass_.reversed ? length - from - count : from;
    if (pass_.transposed) raster_.ReadColumn(line, first, count, out);
    else raster_.ReadRow(line, first, count, out);
    if (pass_.reversed) std::reverse(out, out + count);
}

// A start or stop pattern matched on a scan line: the line, the position of
// its first edge and its width W (17 modules), in samples.
struct Hit {
    int line = 0;
    float position = 0;
    float width = 0;
};

// Hits gathered along a pattern's edge, from its first to its last end.
struct Column {
    Point first;
    Point last;
    float weight = 0;  // sum of the hits' widths
    int hitCount = 0;

    float MeanWidth() const { return hitCount > 0 ? weight / static_cast<float>(hitCount) : 0; }
    float Extent() const { return last.row - first.row; }
};

// A column kept for pairing, with the pass that found it.
struct CollectedColumn {
    Column column;
    PassOrientation pass;
    int partner = -1;
};

// Corner order of a candidate: start side first end, start side last end,
// stop side last end, stop side first end.
enum Corner { kP0 = 0, kP1 = 1, kP2 = 2, kP3 = 3 };

struct Candidate {
    Point found[4];     // start pattern's outer edge and stop pattern's first bar
    Point extended[4];  // from just before the start pattern to just after the stop pattern
    float width = 0;    // W, 17 modules in samples
    PassOrientation pass;
    bool oneSided = false;
};

}  // namespace symdec::pdf417
