#include "linear/scan/raster_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "linear/scan/confirmation.h"
#include "linear/scan/corner_tracing.h"
#include "linear/scan/dispatch.h"
#include "linear/scan/scan_line.h"
#include "linear/scan/symbol_geometry.h"
#include "linear/scan/symbology_identifier.h"

namespace symdec::linear {
namespace {

long squaredDistance(Point a, Point b) {
    const long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The outline of a symbol without distinct start and stop characters
// (Pharmacode, Interleaved 2 of 5) must look like a row of bars: sides of
// sensible and comparable lengths. A line that meets only the bars of such
// a symbol left of where a tilted edge of it cuts them reads a shorter
// symbol of the same kind, and its outline narrows to a point there.
// `sideRatio` bounds the ratio of the squared lengths of the two sides
// along the scan.
bool plausibleOutline(const Quad& q, long sideRatio) {
    const long d01 = squaredDistance(q.corner[0], q.corner[1]);
    const long d23 = squaredDistance(q.corner[2], q.corner[3]);
    const long d03 = squaredDistance(q.corner[0], q.corner[3]);
    const long d12 = squaredDistance(q.corner[1], q.corner[2]);
    const long along = std::max(d01, d23), across = std::max(d03, d12);
    return d01 <= 16 * d23 && d23 <= 16 * d01 && d03 <= sideRatio * d12 && d12 <= sideRatio * d03 && d01 >= 10 &&
           d23 >= 10 && d03 >= 15 && d12 >= 15 && 64 * across >= along && across <= 1024 * along;
}

void resetCandidate(ResultRecord& r) {
    r = ResultRecord{};
}

bool checkRequiredFor(const EffectiveOptions& o, int id) {
    switch (id) {
        case kInterleaved2of5: return o.i25CheckRequired;
        case kCode39: return o.code39CheckRequired;
        case kCodabar: return o.codabarCheckRequired;
        default: return true;
    }
}

int slotDivisions(int id) { return (id == kEan13 || id == kEan8 || id == kUpcE) ? 12 : 11; }

bool crossesResult(const LinearDecoderState& s, Point a, Point b) {
    for (int k = 0; k < s.resultCount; ++k)
        if (segmentCrossesQuad(a, b, s.results[k].corners)) return true;
    return false;
}

class RasterScan {
public:
    explicit RasterScan(LinearDecoderState& s) : s_(s) {}

    void run();
    // Returns false once the decode has reached its maximum results.
    bool scanWindow(int from, int to, int position, bool horizontal, int contrast);

private:
    enum class Next { kRepeat, kLeaveWindow, kEndDecode };

    // Returns false once the decode has reached its maximum results.
    bool scanLine(const CoarseLine& line);
    Next attempt(Point point, double vx, double vy);
    Next acceptResult(int value, int flags, const Quad& quad);

    LinearDecoderState& s_;
};

void RasterScan::run() {
    forEachCoarseLine(s_, [this](const CoarseLine& line) { return scanLine(line); });
}

bool RasterScan::scanLine(const CoarseLine& line) {
    const int position = line.position, lineStart = line.lineStart, lineEnd = line.lineEnd;
    const int length = line.windowLength;
    const bool horizontal = line.horizontal;
    const int windows = scanWindows(s_, position, lineStart, lineEnd, length, horizontal);
    for (int k = 0; k < windows; ++k) {
        if (s_.windows.activity[k] == 0) continue;
        const int from = std::max(1, lineStart + k * length);
        const int to = std::min(from + length - 1, lineEnd - 2);
        if (to - from < 2) continue;
        if (!scanWindow(from, to, position, horizontal, s_.windows.contrast[k])) return false;
    }
    return true;
}

bool RasterScan::scanWindow(int from, int to, int position, bool horizontal, int contrast) {
    const Point first = horizontal ? Point{from, position} : Point{position, from};
    const Point last = horizontal ? Point{to, position} : Point{position, to};
    if (coverageMarked(s_, first.x, first.y) || coverageMarked(s_, last.x, last.y)) return true;
    if (s_.options.singleSymbology != 0 && crossesWrongBox(s_, first, last)) return true;
    const BarDirection direction = estimateBarDirection(s_, from, to, position, horizontal, contrast);
    if (!direction.found) return true;
    resetSegmentBounds(s_);
    s_.windowContrast = contrast;
    for (;;) {
        switch (attempt(direction.point, direction.vx, direction.vy)) {
            case Next::kRepeat: break;
            case Next::kLeaveWindow: return true;
            case Next::kEndDecode: return false;
        }
    }
}

RasterScan::Next RasterScan::attempt(Point point, double vx, double vy) {
    LinearDecoderState& s = s_;
    const EffectiveOptions& o = s.options;
    if (s.imageStatus >= 2 && s.imageStatus != 8) s.imageStatus = 1;
    ResultRecord& result = s.results[s.resultCount];
    resetCandidate(result);
    s.activeMask = o.symbologyMask;
    s.extentTestArmed = true;

    if (!layScanLine(s, point, vx, vy) || sampleProfile(s) == 0) return Next::kLeaveWindow;
    const int strongThreshold = 10 * s.profile.length * s.windowContrast;
    if (!extractEdges(s, strongThreshold)) return Next::kLeaveWindow;
    const DispatchResult read = dispatchSegment(s, strongThreshold);
    if (read.value < 1) return Next::kLeaveWindow;
    s.imageStatus = 0;
    const int id = symbologyOf(read.value);
    const int barCount = (s.symbolEdgeCount - 2) / 2;
    const float minimumWidth = s.minimumWidth;
    Point start, end;
    readEndPoints(s, &start, &end);

    const double dx = s.scanEnd.x - s.scanStart.x, dy = s.scanEnd.y - s.scanStart.y;
    const double norm = std::hypot(dx, dy);
    Quad quad;
    switch (placeRead(s, id, start, end, point, norm == 0 ? 0 : dx / norm, norm == 0 ? 0 : dy / norm,
                      s.segment.readReversed, minimumWidth, &quad)) {
        case ReadPlacement::kNewSymbol: break;
        case ReadPlacement::kOtherSymbology:
        case ReadPlacement::kCrossesResult: return Next::kRepeat;
        case ReadPlacement::kOverlap:
        case ReadPlacement::kDuplicate: return Next::kLeaveWindow;
    }

    const bool checkRequired = checkRequiredFor(o, id);
    s.activeMask = symbologyBit(id);
    const int slot = assignSlot(s, start, end, quad, slotDivisions(id));
    if (slot < 0) return Next::kRepeat;

    const int leftZone = static_cast<int>(std::lround(s.edgePositions[1] - s.edgePositions[0]));
    const int rightZone = static_cast<int>(std::lround(s.edgePositions[s.symbolEdgeCount - 1] -
                                                       s.edgePositions[s.symbolEdgeCount - 2]));
    storeRead(s, result, slot, start, end, read.quietZoneOk, read.checkOk, read.decodability);
    result.reportedRead = slot;
    std::memcpy(s.referenceData, result.reads[slot].data, sizeof s.referenceData);
    s.referenceLength = result.reads[slot].length;
    s.referenceChecked = read.checkOk != 0;
    s.referenceSlot = slot;

    if (!rescanSlots(s, slot, leftZone, rightZone)) return Next::kRepeat;
    const int flags = confirmReads(s, id, checkRequired, barCount);
    if (flags == kConfirmLater) return Next::kRepeat;
    return acceptResult(read.value, flags, quad);
}

RasterScan::Next RasterScan::acceptResult(int value, int flags, const Quad& quad) {
    int status = 0;
    if (flags & kCheckFailed) status = 6;
    else if (flags & kNotConfirmed) status = 7;
    storeResult(s_, value, status, (flags & kNoQuietZone) ? 8 : status, quad);
    if (s_.resultCount >= s_.options.maxResults) return Next::kEndDecode;
    markCoverage(s_, quad);
    return Next::kRepeat;
}

}  // namespace

bool rasterScan(LinearDecoderState& s) {
    RasterScan(s).run();
    return s.resultCount > 0;
}

bool crossesWrongBox(const LinearDecoderState& s, Point a, Point b) {
    for (int k = 0; k < s.wrongBoxCount; ++k)
        if (segmentTouchesQuad(a, b, s.wrongBoxes[k])) return true;
    return false;
}

bool rasterScanWindow(LinearDecoderState& s, int from, int to, int position, bool horizontal, int contrast) {
    return RasterScan(s).scanWindow(from, to, position, horizontal, contrast);
}

ReadPlacement placeRead(LinearDecoderState& s, int id, Point start, Point end, Point candidate, double dx,
                        double dy, bool readReversed, float minimumWidth, Quad* quad) {
    const EffectiveOptions& o = s.options;
    const bool otherSymbology = o.singleSymbology != 0 && id != o.singleSymbology;
    if (crossesResult(s, start, end) || coverageMarked(s, start.x, start.y) || coverageMarked(s, end.x, end.y) ||
        (otherSymbology && crossesWrongBox(s, start, end)))
        return ReadPlacement::kOverlap;
    if ((dx == 0 && dy == 0) || !traceCorners(s, start, end, candidate, dx, dy, readReversed, quad))
        return ReadPlacement::kOverlap;
    // The two sides of an Interleaved 2 of 5 outline along the scan are the
    // symbol's top and bottom edges, which perspective alone keeps within
    // about 1.4 times each other's length (squared lengths within 2). A line
    // that crosses the bars obliquely and leaves through their ends is
    // bounded there by where it left, not by an edge of the symbol, and one
    // side comes out far shorter. Tracing along the bars is less exact (its
    // lengths may differ fourfold on real symbols among clutter), so the bars'
    // ends are not held to a tighter bound. Pharmacode keeps the looser
    // bound of 4.
    if (id == kPharmacode && !plausibleOutline(*quad, 4)) return ReadPlacement::kOverlap;
    if (id == kInterleaved2of5 && !plausibleOutline(*quad, 2)) return ReadPlacement::kOverlap;

    if (otherSymbology) {
        if (s.wrongBoxCount < kMaxWrongBoxes) s.wrongBoxes[s.wrongBoxCount++] = *quad;
        return ReadPlacement::kOtherSymbology;
    }
    for (int k = 0; k < s.resultCount; ++k)
        if (quadsCross(*quad, s.results[k].corners)) return ReadPlacement::kCrossesResult;
    // A read close to the crosswise corner of a result is that result read
    // from its other end.
    const double near = 5.0 * minimumWidth;
    static constexpr int kCrosswise[4] = {1, 0, 3, 2};
    for (int k = 0; k < s.resultCount; ++k)
        for (int c = 0; c < 4; ++c)
            if (squaredDistance(quad->corner[c], s.results[k].corners.corner[kCrosswise[c]]) < near * near)
                return ReadPlacement::kDuplicate;
    return ReadPlacement::kNewSymbol;
}

void storeResult(LinearDecoderState& s, int value, int imageStatus, int resultStatus, const Quad& quad) {
    ResultRecord& result = s.results[s.resultCount];
    s.imageStatus = imageStatus;
    result.status = resultStatus;
    result.symbology = symbologyOf(value);
    result.length = s.referenceLength;
    writeSymbologyIdentifier(value, result.length, result.text);
    std::memcpy(result.text + 3, s.referenceData, result.length);
    result.text[3 + result.length] = '\0';
    result.corners = quad;
    result.graded = s.options.gradingEnabled;
    ++s.resultCount;
}

}  // namespace symdec::linear
