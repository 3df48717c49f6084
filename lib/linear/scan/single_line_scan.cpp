/*
 * Runs the single-line strategies: strategy A walks the raster scan's coarse lines, strategy B
 * walks whole image rows and columns from the middle outward. Each coarse line is copied into the
 * shared raw line, tuned, edge-detected and cut into candidate windows. Each window gets a bar
 * direction from the shift of runs on neighbouring lines, then a full scan line is laid across it
 * and decoded. A new read lands in slot 0 and only becomes a result once a parallel line repeats
 * its text. The raw line, edges and segment in `line_` are shared by every copy and decode, so
 * each call overwrites what the previous one left there.
 */
#include "linear/scan/single_line_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "linear/scan/dispatch.h"
#include "linear/scan/grading.h"
#include "linear/scan/raster_scan.h"
#include "linear/scan/scan_line.h"
#include "linear/scan/single_line_decode.h"

namespace symdec::linear {

namespace {

// Candidate windows of one coarse line (strategy B cuts a line into five).
constexpr int kMaxLineWindows = 8;
// Scan lines whose direction component is below this run along an axis.
constexpr double kAxisComponent = 0.8;
// Confirmation: parallel lines every 2 pixels; a side ends after 20 lines in
// a row that decode nothing; at most 10 reads are stored.
constexpr int kParallelStep = 2;
constexpr int kMaxMisses = 20;
// Confirming reads fill the slots of the current result, so the cap is the slot count.
constexpr int kMaxStoredReads = kReadSlots;
// A failed line with this many fewer edges than the stored read has left
// the symbol.
constexpr int kEdgeShortfall = 4;
// The raster pipeline takes over a window of at least this contrast.
constexpr int kMinFallbackContrast = 4;

LinePoint toLinePoint(Point p) { return {p.x, p.y}; }
Point toPoint(LinePoint p) { return {p.x, p.y}; }

// Clips the segment a-b to the image (Liang-Barsky); false when it misses.
bool clipToImage(LinePoint& a, LinePoint& b, int width, int height) {
    // Parameter t runs from a (0) to b (1); the four p/q pairs bound it against the left, right,
    // top and bottom image edges.
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x), static_cast<double>(width - 1 - a.x), static_cast<double>(a.y),
                         static_cast<double>(height - 1 - a.y)};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to an edge misses the image only when it lies outside that edge.
        if (p[k] == 0.0) {
            if (q[k] < 0.0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        // Negative p means the segment enters across this edge and raises t0; positive p means it
        // leaves and lowers t1.
        if (p[k] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // Clamping keeps the rounded end points inside the image. Example: a = (-10, 5), b = (10, 5),
    // width 5 gives t0 = 0.5 and t1 = 0.7, so the ends become (0, 5) and (4, 5).
    const auto at = [&](double t) {
        return LinePoint{std::clamp(static_cast<int>(std::lround(a.x + t * dx)), 0, width - 1),
                         std::clamp(static_cast<int>(std::lround(a.y + t * dy)), 0, height - 1)};
    };
    const LinePoint clippedA = at(t0), clippedB = at(t1);
    a = clippedA;
    b = clippedB;
    return true;
}

// An add-on read's parallel lines may also decode its plain base symbology; confirmByParallelLines
// treats that as having passed the add-on's end.
uint32_t confirmationMask(int id) {
    uint32_t mask = symbologyBit(id);
    if (id == kEan13AddOn) mask |= symbologyBit(kEan13);
    if (id == kUpcEAddOn) mask |= symbologyBit(kUpcE);
    return mask;
}

class SingleLineScan {
public:
    explicit SingleLineScan(LinearDecoderState& s) : s_(s), line_(s.singleLine) {}

    void run();

private:
    enum class Outcome { kNothingDecoded, kSkipped, kAccepted };

    void runA();
    void runB();
    // Processes one coarse line; true when a result was stored.
    bool scanLine(const CoarseLine& line);
    Outcome tryWindow(int from, int to, int position, bool horizontal);
    bool fallBackToRaster(int from, int to, int position, bool horizontal);

    // Pixel i of coarse line `position`.
    unsigned char pixel(int position, int i, bool horizontal) const {
        return horizontal ? s_.rows[position][i] : s_.rows[i][position];
    }
    int copyStretch(int position, int from, int to, bool horizontal);
    void thresholdRuns(int position, int from, int to, bool horizontal, RunList& runs);
    BarDirection estimateDirection(int from, int to, int position, bool horizontal);
    bool layLine(Point point, double vx, double vy, LinePoint& p0, LinePoint& p1) const;
    LineRead decodeLine(LinePoint p0, LinePoint p1, uint32_t mask);
    bool confirmByParallelLines(LinePoint p0, LinePoint p1, const LineRead& first);
    void storeSlot(int slot, const LineRead& read);

    LinearDecoderState& s_;
    SingleLineState& line_;
    ThresholdParameters lineParameters_;
};

void SingleLineScan::run() {
    s_.options.gradingEnabled = false;
    s_.options.maxStartOffset = 0;
    s_.segment.maxStartOffset = 0;
    // Image states from 3 upward, except 8, are lowered to 2 for these strategies.
    if (s_.imageStatus >= 3 && s_.imageStatus != 8) s_.imageStatus = 2;
    s_.results[s_.resultCount] = ResultRecord{};
    if (s_.options.scanStrategy == 1)
        runA();
    else
        runB();
    // The active mask is left as the full symbology mask whichever strategy ran.
    s_.activeMask = s_.options.symbologyMask;
}

// Strategy A: the coarse lines of the raster scan over the region of interest.
void SingleLineScan::runA() {
    // The callback returns false once a line has stored a result.
    forEachCoarseLine(s_, [this](const CoarseLine& line) { return !scanLine(line); });
}

// Strategy B: whole image rows and columns from the middle outward, the
// region of interest ignored.
void SingleLineScan::runB() {
    const int w = s_.width, h = s_.height, step = s_.options.scanLineDistance;
    const int midRow = h / 2, midColumn = w / 2;
    // A window is a quarter of the image side less one. Example: width 640 gives 159, and the
    // stretch from 2 to 639 (638 pixels) splits into 5 windows.
    const int rowWindow = w / 4 - 1, columnWindow = h / 4 - 1;
    auto row = [&](int y) { return scanLine({y, true, 2, w - 1, rowWindow}); };
    auto column = [&](int x) { return scanLine({x, false, 2, h - 1, columnWindow}); };
    if (row(midRow) || column(midColumn)) return;
    // Each ring tries the row pair first, then the column pair. A direction drops out once either
    // line of its pair would leave the image, and the scan ends when both have. Example: height
    // 480, step 10 pairs rows 230/250 through 10/470.
    for (int k = 1;; ++k) {
        const bool rows = midRow - k * step >= 1 && midRow + k * step < h;
        const bool columns = midColumn - k * step >= 1 && midColumn + k * step < w;
        if (!rows && !columns) return;
        if (rows && (row(midRow - k * step) || row(midRow + k * step))) return;
        if (columns && (column(midColumn - k * step) || column(midColumn + k * step))) return;
    }
}

int SingleLineScan::copyStretch(int position, int from, int to, bool horizontal) {
    // The stretch is inclusive of both ends; `to` < `from` copies nothing.
    const int n = std::clamp(to - from + 1, 0, kMaxRawLine);
    for (int i = 0; i < n; ++i) line_.rawLine[i] = pixel(position, from + i, horizontal);
    return n;
}

bool SingleLineScan::scanLine(const CoarseLine& line) {
    const int position = line.position, lineStart = line.lineStart, lineEnd = line.lineEnd;
    const int windowLength = line.windowLength;
    const bool horizontal = line.horizontal;
    if (windowLength < 1) return false;
    const int n = copyStretch(position, lineStart, lineEnd, horizontal);
    // Polarity 2 selects light bars on a dark ground for the tuning.
    lineParameters_ = tuneThresholdParameters(line_.rawLine, n, s_.options.fourStatePolarity == 2);
    detectThresholdEdges(line_.rawLine, n, lineParameters_, line_.edges);
    int windowEdges[kMaxLineWindows];
    // `windowEdges` is a local copy, so later windows survive estimateDirection overwriting
    // `line_.edges`.
    const int windows = listCandidateWindows(line_.edges, n, windowLength, windowEdges, kMaxLineWindows);
    for (int k = 0; k < windows; ++k) {
        if (windowEdges[k] == 0) continue;
        // Window k starts at lineStart + k * windowLength and is held one pixel in from the start
        // and two in from the line's end.
        const int from = std::max(1, lineStart + k * windowLength);
        const int to = std::min(from + windowLength - 1, lineEnd - 2);
        if (to - from < 2) continue;
        const Point first = horizontal ? Point{from, position} : Point{position, from};
        const Point last = horizontal ? Point{to, position} : Point{position, to};
        // A window with either end already marked as covered is not read again.
        if (coverageMarked(s_, first.x, first.y) || coverageMarked(s_, last.x, last.y)) continue;
        if (s_.options.singleSymbology != 0 && crossesWrongBox(s_, first, last)) continue;
        const Outcome outcome = tryWindow(from, to, position, horizontal);
        if (outcome == Outcome::kAccepted) return true;
        // Only strategy 2 falls back, and only when a direction was found but nothing decoded;
        // skipped windows never fall back.
        if (outcome == Outcome::kNothingDecoded && s_.options.scanStrategy == 2 &&
            fallBackToRaster(from, to, position, horizontal))
            return true;
    }
    return false;
}

// Runs of the threshold detector's edges on a stretch, with the coarse
// line's parameters.
void SingleLineScan::thresholdRuns(int position, int from, int to, bool horizontal, RunList& runs) {
    // The coarse line's parameters are reused rather than retuned for the neighbouring stretch.
    const int n = copyStretch(position, from, to, horizontal);
    detectThresholdEdges(line_.rawLine, n, lineParameters_, line_.edges);
    const ThresholdEdges& e = line_.edges;
    runs.count = 0;
    for (int k = 0; k + 1 < e.count && runs.count < kMaxRuns; ++k) {
        // Each run lies between two consecutive edges, rounded to pixels and offset to image
        // coordinates along the line.
        const int start = static_cast<int>(std::lround(e.position[k]));
        runs.start[runs.count] = from + start;
        runs.length[runs.count] = static_cast<int>(std::lround(e.position[k + 1])) - start;
        // A run is dark when it follows a falling edge. Example: with firstFalling true, runs 0,
        // 2, 4 are dark.
        runs.dark[runs.count] = ((k % 2 == 0) == e.firstFalling) ? 1 : 0;
        ++runs.count;
    }
}

// The direction across the bars from the shift of the runs on the
// neighbouring lines at -s and then +s.
BarDirection SingleLineScan::estimateDirection(int from, int to, int position, bool horizontal) {
    const int lines = horizontal ? s_.height : s_.width;
    thresholdRuns(position, from, to, horizontal, s_.runs[0]);
    // Fewer than three runs give no direction, and the neighbours are not examined.
    if (s_.runs[0].count < 3) return {};
    const int step = s_.options.scanLineDistance;
    // The side at -step is tried first; the first side that matches decides.
    for (const int side : {-step, step}) {
        if (position + side < 0 || position + side >= lines) continue;
        thresholdRuns(position + side, from, to, horizontal, s_.runs[1]);
        const BarDirection d = matchRunShift(s_, s_.runs[0], s_.runs[1], position, horizontal, side);
        if (d.found) return d;
    }
    return {};
}

bool SingleLineScan::layLine(Point point, double vx, double vy, LinePoint& p0, LinePoint& p1) const {
    // The y component is checked first, so a direction with both components below 0.8 in magnitude
    // becomes a full row.
    if (std::fabs(vy) < kAxisComponent) {
        p0 = {0, point.y};
        p1 = {s_.width - 1, point.y};
        return true;
    }
    if (std::fabs(vx) < kAxisComponent) {
        p0 = {point.x, 0};
        p1 = {point.x, s_.height - 1};
        return true;
    }
    // A slanted direction takes the end points layScanLine leaves in scanStart and scanEnd.
    if (!layScanLine(s_, point, vx, vy)) return false;
    p0 = toLinePoint(s_.scanStart);
    p1 = toLinePoint(s_.scanEnd);
    return true;
}

LineRead SingleLineScan::decodeLine(LinePoint p0, LinePoint p1, uint32_t mask) {
    const LineImage image{s_.rows, s_.width, s_.height, &s_.options, mask};
    return decodeAlongLine(line_, image, p0, p1);
}

SingleLineScan::Outcome SingleLineScan::tryWindow(int from, int to, int position, bool horizontal) {
    const BarDirection direction = estimateDirection(from, to, position, horizontal);
    if (!direction.found) return Outcome::kSkipped;
    resetSegmentBounds(s_);
    // States from 2 upward, except 8, are lowered to 1 for each window tried.
    if (s_.imageStatus >= 2 && s_.imageStatus != 8) s_.imageStatus = 1;
    ResultRecord& result = s_.results[s_.resultCount];
    result = ResultRecord{};

    LinePoint p0, p1;
    if (!layLine(direction.point, direction.vx, direction.vy, p0, p1)) return Outcome::kSkipped;
    const LineRead read = decodeLine(p0, p1, s_.options.symbologyMask);
    // Both -1 (nothing) and -2 (too few edges) count as nothing decoded, which allows the raster
    // fallback.
    if (read.value < 1) return Outcome::kNothingDecoded;
    s_.imageStatus = 0;
    const int id = symbologyOf(read.value);

    const double dx = p1.x - p0.x, dy = p1.y - p0.y, norm = std::hypot(dx, dy);
    s_.firstElementDark = true;
    Quad quad;
    // Only a read placed as a new symbol continues; other placements end the window as skipped.
    const ReadPlacement placement = placeRead(s_, id, toPoint(read.start), toPoint(read.end), direction.point,
                                              dx / norm, dy / norm, read.reversed, line_.module, &quad);
    if (placement != ReadPlacement::kNewSymbol) return Outcome::kSkipped;

    // The reference text is copied now because every later decodeLine overwrites `line_.segment`.
    const SegmentContext& c = line_.segment;
    s_.referenceLength = c.decodedLength;
    std::memcpy(s_.referenceData, c.decodedData, sizeof s_.referenceData);
    s_.referenceChecked = read.checkOk != 0;
    s_.referenceSlot = 0;
    storeSlot(0, read);
    result.reportedRead = 0;
    // The first read counts only when a parallel line agrees with it.
    if (!confirmByParallelLines(p0, p1, read)) return Outcome::kSkipped;
    storeResult(s_, read.value, 0, 0, quad);
    return Outcome::kAccepted;
}

// Strategy B hands a window it could not read to the raster pipeline when
// its stretch has contrast enough.
bool SingleLineScan::fallBackToRaster(int from, int to, int position, bool horizontal) {
    int histogram[256] = {};
    for (int i = from; i <= to; ++i) ++histogram[pixel(position, i, horizontal)];
    // Contrast is taken from the window's own pixels, inclusive of both ends.
    const int contrast = histogramContrast(histogram, to - from + 1);
    if (contrast < kMinFallbackContrast) return false;
    const int before = s_.resultCount;
    rasterScanWindow(s_, from, to, position, horizontal, contrast);
    s_.activeMask = s_.options.symbologyMask;
    // The fallback succeeded only if the raster pass added a result.
    return s_.resultCount > before;
}

void SingleLineScan::storeSlot(int slot, const LineRead& read) {
    ReadSlot& r = s_.results[s_.resultCount].reads[slot];
    const SegmentContext& c = line_.segment;
    r.used = true;
    // The text is clamped to kMaxDecodedLength before copying, then terminated.
    r.length = std::clamp(c.decodedLength, 0, kMaxDecodedLength);
    std::memcpy(r.data, c.decodedData, static_cast<size_t>(r.length));
    r.data[r.length] = '\0';
    r.start = toPoint(read.start);
    r.end = toPoint(read.end);
    r.quietZone = 0;
    r.checkOk = read.checkOk;
    r.measurement[kDecodeInput] = 4.0f;
}

// Decodes lines parallel to the read's line, 2, 4, 6, ... pixels to one side
// and then to the other; the read stands when another line agrees.
bool SingleLineScan::confirmByParallelLines(LinePoint p0, LinePoint p1, const LineRead& first) {
    const int id = symbologyOf(first.value);
    const uint32_t mask = confirmationMask(id);
    // A row-like line is shifted in y, and a column-like one in x.
    const bool acrossY = std::abs(p1.x - p0.x) >= std::abs(p1.y - p0.y);  // shift y for a row-like line
    LinePoint starts[kMaxStoredReads];
    starts[0] = first.start;
    int stored = 1;
    int lastElements = first.elementCount;
    bool addOnSeen = id == kEan13AddOn || id == kUpcEAddOn;
    // Side +1 is walked first, then -1; misses restart per side, while stored reads carry over.
    for (const int side : {1, -1}) {
        int misses = 0;
        for (int k = 1;; ++k) {
            const int shift = side * kParallelStep * k;
            LinePoint a = p0, b = p1;
            (acrossY ? a.y : a.x) += shift;
            (acrossY ? b.y : b.x) += shift;
            // A shift that moves the line off the image ends that side.
            if (!clipToImage(a, b, s_.width, s_.height)) break;
            const LineRead read = decodeLine(a, b, mask);
            if (read.value < 1) {
                // A failed line ends the side after 20 misses in a row, or when it has more than 4
                // edges fewer than the last agreeing read had elements. Example: 60 elements, 55
                // edges ends it.
                if (++misses >= kMaxMisses || read.edgeCount < lastElements - kEdgeShortfall) break;
                continue;
            }
            misses = 0;
            const SegmentContext& c = line_.segment;
            const int readId = symbologyOf(read.value);
            // Agreement means the same length and bytes as the reference text.
            if (c.decodedLength == s_.referenceLength &&
                std::memcmp(c.decodedData, s_.referenceData, static_cast<size_t>(c.decodedLength)) == 0) {
                storeSlot(stored, read);
                starts[stored++] = read.start;
                lastElements = read.elementCount;
                // Filling every slot confirms at once.
                if (stored == kMaxStoredReads) return true;
                continue;
            }
            // A plain EAN-13 or UPC-E read past the end of its add-on's bars.
            if (addOnSeen && (readId == kEan13 || readId == kUpcE)) return stored >= 2;
            addOnSeen = addOnSeen || readId == kEan13AddOn || readId == kUpcEAddOn;
            // A different text at the place of the stored reads cancels them.
            const long span = static_cast<long>(read.end.x - read.start.x) * (read.end.x - read.start.x) +
                              static_cast<long>(read.end.y - read.start.y) * (read.end.y - read.start.y);
            bool near = true;
            for (int r = 0; r < stored && near; ++r) {
                const long ex = read.start.x - starts[r].x, ey = read.start.y - starts[r].y;
                // The read is near only if its start lies within its own length, per axis, of
                // every stored start.
                near = ex * ex <= span && ey * ey <= span;
            }
            // A differing read far from the stored starts is passed over, and its line does not
            // count as a miss.
            if (near) return false;
        }
    }
    // At least one parallel line has to agree besides the first read.
    return stored >= 2;
}

}  // namespace

bool singleLineScan(LinearDecoderState& s) {
    SingleLineScan(s).run();
    // This counts every result in the state, including any stored before the run.
    return s.resultCount > 0;
}

}  // namespace symdec::linear
