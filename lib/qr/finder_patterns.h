// Finder-pattern location: scan lines in four directions for the 1:1:3:1:1
// run pattern, hits merged into candidates, candidates of crossing
// directions confirmed, and the confirmed patterns measured (grey levels and
// the corners of the centre stone).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qr/candidate_index.h"
#include "qr/image_region.h"

namespace symdec::qr {

struct PixelPoint {
    int column = 0;
    int row = 0;
};

struct FinderPattern {
    int row = 0;  // centre: averages of the merged hits
    int column = 0;
    int hits = 0;
    int size = 0;  // average width of the centre run in pixels (about 3 modules)
    int64_t rowSum = 0;
    int64_t columnSum = 0;
    int64_t sizeSum = 0;
    // Corners of the centre stone, clockwise on screen from the top-left (or
    // from the top) one; all zero when the stone could not be traced.
    std::array<PixelPoint, 4> stone{};
    // Grey levels, each a 64-level index times 4.
    int threshold = 0;
    int light = 0;
    int dark = 0;
};

inline constexpr int kMaxFinderTable = 42;

struct FinderTable {
    std::array<FinderPattern, kMaxFinderTable> entries{};
    int count = 0;

    void RemoveAt(int index);
};

// Lines scanned: every fourth row only, every fourth row and column, or
// every second row, column and diagonal in both directions.
enum class ScanEffort { kRows, kQuick, kFull };

struct LocatorOptions {
    int maxSymbols = 1;
    bool relaxedGeometry = false;
    ScanEffort effort = ScanEffort::kFull;
    // For kQuick: the rows were scanned by the last kRows call, over the
    // same pixels; their hits are taken over instead of scanned again.
    bool rowsScanned = false;
};

class FinderLocator {
public:
    // Buffers for lines of up to `lineCapacity` pixels and as many candidates.
    explicit FinderLocator(int lineCapacity);

    // Runs all scans over the working region, confirms candidates and builds
    // and measures the table. Returns 0, or 2 when no pattern was found.
    int Locate(const ImageRegion& region, const LocatorOptions& options, FinderTable& table);

private:
    struct Line {
        int direction;  // 0 horizontal, 1 diagonal, 2 vertical, 3 anti-diagonal
        int startColumn;
        int startRow;
        int length;  // distance from the first to the last pixel, in steps
    };

    void ScanAll(const ImageRegion& region, const LocatorOptions& options);
    void ScanColumns(const ImageRegion& region, int lineStep, int& threshold);
    void ScanDiagonals(const ImageRegion& region, int direction);
    bool Scannable(const ImageRegion& region, const Line& line) const;
    void ScanLine(const ImageRegion& region, const Line& line, int& threshold, bool rescan);
    bool ScanPixels(const Line& line, const uint8_t* pixels, int& threshold);
    static Line Neighbour(const ImageRegion& region, Line line);
    int FindEdges(const uint8_t* pixels, int pixelCount, int& threshold);
    bool AddPatternHits(const Line& line, int edgeCount);
    void AddHit(std::vector<FinderPattern>& list, CandidateIndex& index, PixelPoint outerStart, PixelPoint outerEnd,
                int width);
    void Confirm();
    void BuildTable(const ImageRegion& region, const LocatorOptions& options, FinderTable& table);
    void Measure(const ImageRegion& region, FinderPattern& pattern);
    void TraceStone(const ImageRegion& region, FinderPattern& pattern);

    int capacity_;
    std::vector<uint8_t> pixels_;  // the current line, when not a row
    std::vector<uint8_t> gathered_;  // lines gathered together, one after another
    std::vector<uint8_t> neighbours_;  // their neighbours, when a hit has them rescanned
    std::vector<int> edges_;       // edge positions along it
    std::vector<int> edgePixels_;  // the pixel at which each edge was recorded
    std::vector<FinderPattern> listA_;  // horizontal and diagonal hits
    std::vector<FinderPattern> listB_;  // vertical and anti-diagonal hits
    std::vector<FinderPattern> rowHits_;  // list A after the last kRows scan
    CandidateIndex indexA_;  // the candidates of each list by position
    CandidateIndex indexB_;
    std::vector<uint8_t> visited_;      // flood-fill map of the measurement
    std::vector<PixelPoint> fillStack_;
};

}  // namespace symdec::qr
