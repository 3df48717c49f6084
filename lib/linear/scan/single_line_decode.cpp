#include "linear/scan/single_line_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace symdec::linear {

namespace {

// The decoders of the sliding core, in their order; some are tried only at
// the first start offset of a piece.
struct SlideDecoder {
    int id;
    bool firstOffsetOnly;
};
constexpr SlideDecoder kSlideOrder[] = {
    {kCode128, false}, {kCode39, false},     {kCodabar, true}, {kInterleaved2of5, true}, {kEan8, false},
    {kCode93, false},  {kEan13AddOn, false}, {kEan13, false},  {kUpcEAddOn, false},      {kUpcE, true},
};

constexpr int kHistogramSize = 256;
// The shortest piece that may start an add-on symbol: a two-digit add-on.
constexpr int kMinAddOnPiece = 13;

int roundedWidth(float w) { return std::clamp(static_cast<int>(std::lround(w)), 0, kHistogramSize - 1); }

// Bresenham line p0 -> p1 into the raw line; returns its length.
int copyDigitalLine(SingleLineState& line, const LineImage& image, LinePoint p0, LinePoint p1) {
    const int dx = std::abs(p1.x - p0.x), dy = std::abs(p1.y - p0.y);
    const int sx = p1.x >= p0.x ? 1 : -1, sy = p1.y >= p0.y ? 1 : -1;
    const int steps = std::min(std::max(dx, dy), kMaxRawLine - 1);
    int x = p0.x, y = p0.y, error = dx - dy;
    for (int k = 0; k <= steps; ++k) {
        line.rawLine[k] = image.rows[y][x];
        line.linePoint[k] = {x, y};
        const int e2 = 2 * error;
        if (e2 > -dy) error -= dy, x += sx;
        if (e2 < dx) error += dx, y += sy;
    }
    return steps + 1;
}

// Builds the element list from the detector's edges (element 0 dark).
void buildElementList(SingleLineState& line) {
    const ThresholdEdges& e = line.edges;
    const int used = std::min(e.count, kMaxLineEdges);
    int p = 0;
    line.startAdjustment = 0;
    if (!e.firstFalling) {
        line.positions[p++] = 0.0f;  // the dark stretch before the first rise
        line.startAdjustment = -1;
    }
    for (int k = 0; k < used; ++k) line.positions[p++] = e.position[k];
    int count = std::min(p - 1, kMaxLineElements);
    if (count % 2 == 0) --count;
    for (int k = 0; k < count; ++k) line.widths[k] = line.positions[k + 1] - line.positions[k];
    line.elementCount = std::max(count, 0);
}

// Tries the decoders on the widths of one line piece by piece.
class LineDecoder {
public:
    LineDecoder(SingleLineState& line, const LineImage& image) : line_(line), image_(image) {}

    // Decodes the element list with `widths`; the decoder's value or -1.
    int decodeList(const float* widths);

    struct Accepted {
        float decodability = -1.0f;
        uint8_t checkOk = 1;
        int firstEdge = 0;  // the symbol's outer edges as list edge indices
        int lastEdge = 0;
        bool reversed = false;
    };
    // The accepted read (its text is in the line's segment).
    Accepted read;

private:
    int slide(const float* widths, const float* positions, int first, int count, int only);
    int slideWithFollowUps(const float* widths, int first, int count);
    int offerAddOns(const float* widths, int plainValue);
    int tryAddOnWindows(const float* widths, int mainFirst, bool addOnFirst);
    int tryDecoder(int id, const float* widths, const float* positions, int first, int count);

    SingleLineState& line_;
    const LineImage& image_;
};

int LineDecoder::tryDecoder(int id, const float* widths, const float* positions, int first, int count) {
    if ((image_.mask & symbologyBit(id)) == 0) return -1;
    const DecoderSlot* slot = decoderSlotFor(id);
    if (slot == nullptr || slot->decode == nullptr) return -1;
    SegmentContext& c = line_.segment;
    c.elementWidths = widths + first;
    c.edgePositions = positions + first;
    c.elementCount = count;
    c.exactSegment = false;
    c.maxStartOffset = 0;
    c.firstElementDark = true;
    c.options = image_.options;
    c.scratchWidths = line_.scratch;
    c.clearOutput();
    c.symbolFirstElement = c.symbolLastElement = -1;
    c.readReversed = c.uncheckedRead = false;
    float decodability = -1.0f;
    uint8_t checkOk = 1;
    const int value = slot->decode(c, &decodability, &checkOk);
    c.elementCount = count;
    if (value <= 0 || !(checkOk || c.uncheckedRead)) return -1;
    read = {decodability, checkOk, first + c.symbolFirstElement, first + c.symbolLastElement, c.readReversed};
    return value;
}

// The sliding core over `count` elements from `first`: the decoders at
// start offsets advancing by one bar and one space; `only` restricts it to
// one symbology (0: all).
int LineDecoder::slide(const float* widths, const float* positions, int first, int count, int only) {
    for (int offset = 0; count - offset >= kMinLineEdges; offset += 2)
        for (const SlideDecoder& d : kSlideOrder) {
            if ((only != 0 && d.id != only) || (d.firstOffsetOnly && offset > 0)) continue;
            const int value = tryDecoder(d.id, widths, positions, first + offset, count - offset);
            if (value > 0) return value;
        }
    return -1;
}

int LineDecoder::slideWithFollowUps(const float* widths, int first, int count) {
    int value = slide(widths, line_.positions, first, count, 0);
    if (value <= 0) {
        // The piece mirrored, for Code 93 alone.
        for (int k = 0; k < count; ++k) line_.reversedWidths[k] = widths[first + count - 1 - k];
        for (int k = 0; k <= count; ++k) line_.reversedPositions[k] = -line_.positions[first + count - k];
        value = slide(line_.reversedWidths, line_.reversedPositions, 0, count, kCode93);
        if (value <= 0) return -1;
        const int a = read.firstEdge, b = read.lastEdge;
        read.firstEdge = first + count - b;
        read.lastEdge = first + count - a;
        read.reversed = !read.reversed;
    }
    const int id = symbologyOf(value);
    const SegmentContext& c = line_.segment;
    // A Code 39 read of one unverified character is too weak to stand.
    if (id == kCode39 && read.checkOk == 0 && c.uncheckedRead && c.decodedLength == 1) return -1;
    if (id == kEan13 || id == kUpcE) return offerAddOns(widths, value);
    return value;
}

// Offers the add-on decoders exactly the elements of a main symbol, the gap
// and a five-digit, then a two-digit add-on from list element `first`
// (`addOnFirst`: from the add-on's end). These windows may cross the cut at
// the gap, which is as wide as a quiet zone; elements beyond the add-on
// would otherwise make the decoders take a two-digit add-on for a
// five-digit one, or reject the segment.
int LineDecoder::tryAddOnWindows(const float* widths, int mainFirst, bool addOnFirst) {
    for (const int id : {kEan13AddOn, kUpcEAddOn}) {
        const int mainElements = id == kEan13AddOn ? 59 : 33;
        for (const int addOnElements : {31, 13}) {
            const int count = mainElements + 1 + addOnElements;
            const int first = addOnFirst ? mainFirst - 1 - addOnElements : mainFirst;
            if (first < 0 || first + count > line_.elementCount) continue;
            const int value = tryDecoder(id, widths, line_.positions, first, count);
            if (value > 0) return value;
        }
    }
    return -1;
}

// After an EAN-13 or UPC-E read, the list may hold the symbol together with
// its add-on: after it when it was read forward, before it when read from
// its end. An add-on read replaces the plain one.
int LineDecoder::offerAddOns(const float* widths, int plainValue) {
    const SegmentContext& c = line_.segment;
    char text[kMaxDecodedLength + 1];
    const int length = c.decodedLength;
    std::memcpy(text, c.decodedData, sizeof text);
    const Accepted plain = read;
    const int value = tryAddOnWindows(widths, plain.firstEdge, plain.reversed);
    if (value > 0) return value;
    read = plain;
    std::memcpy(line_.segment.decodedData, text, sizeof text);
    line_.segment.decodedLength = length;
    return plainValue;
}

// Every piece between light elements wider than the split threshold goes
// through the slide with its follow-up rules. (The piece after the last cut
// gets them too: when the line ends in the symbol's quiet zone, dropped to
// keep the element count odd, that piece is the symbol itself, and an
// add-on scanned before it would be lost.) An EAN-13 or UPC-E symbol whose
// add-on gap cuts the list is offered to the add-on decoders across the cut
// from the start of each piece: as the main symbol's piece, or as the
// add-on's piece when scanned from the add-on's side.
int LineDecoder::decodeList(const float* widths) {
    const int n = line_.elementCount;
    for (int first = 0; first < n;) {
        int end = first;
        while (end < n && !(end % 2 == 1 && widths[end] > line_.splitThreshold)) ++end;
        if (end - first >= kMinAddOnPiece) {
            int value = tryAddOnWindows(widths, first, false);
            if (value <= 0) value = tryAddOnWindows(widths, end + 1, true);
            if (value > 0) return value;
        }
        if (end - first >= kMinLineEdges) {
            const int value = slideWithFollowUps(widths, first, end - first);
            if (value > 0) return value;
        }
        first = end + 1;
    }
    return -1;
}

}  // namespace

WidthEstimate estimateWidths(const float* widths, int count, int* histogram) {
    std::fill(histogram, histogram + kHistogramSize, 0);
    for (int k = 0; k < count; ++k) ++histogram[roundedWidth(widths[k])];
    int mode = 1;
    for (int w = 1; w < kHistogramSize; ++w)
        if (histogram[w] > histogram[mode]) mode = w;
    int x = mode;
    while (x > 1 && histogram[x - 1] > 0.74f * histogram[mode]) --x;
    int module = x;
    for (int w = 1; w < x; ++w)
        if (histogram[w] > 0.4f * histogram[x]) {
            x = w;
            break;
        }
    if (module > kMinimumModule) {
        // A divisor whose multiples above the module are the most frequent.
        int smallest = 1;
        while (smallest < kHistogramSize - 1 && histogram[smallest] == 0) ++smallest;
        int best = 0, bestCount = 0;
        for (int d = std::max(kMinimumModule, smallest); d <= module; ++d) {
            int multiples = 0;
            for (int w = (module / d + 1) * d; w < kHistogramSize; w += d) multiples += histogram[w];
            if (multiples > bestCount) best = d, bestCount = multiples;
        }
        if (bestCount > 0) module = best;
    }
    return {x == 2 ? 1.6f : static_cast<float>(x), static_cast<float>(module)};
}

float splitThreshold(float narrow) {
    const float t = 10.0f * narrow;
    if (t > 100.0f) return 60.0f;
    if (narrow >= 6.0f) return std::trunc(t - 18.0f);
    if (narrow >= 3.0f) return std::trunc(t - 10.0f);
    return std::trunc(t);
}

void snapWidths(const float* widths, int count, float module, const ThresholdParameters& parameters,
                float* snapped) {
    const bool byModule = (parameters.white != 255 || parameters.black <= 40) && !parameters.saturation;
    if (byModule) {
        const float m = module;
        for (int k = 0; k < count; ++k) {
            float w = widths[k];
            if (m >= kMinimumModule) {
                if (w < m + 3) w = m;
                else if (w >= 2 * m - 1.5f && w <= 2 * m + 2) w = 2 * m;
                else if (w >= 3 * m - 2.5f && w <= 3 * m + 3) w = 3 * m;
            } else if (m == 1) {
                if (w < 1.88f) w = 1;
                else if (w < 2.6f) w = 2;
            } else if (m == 2) {
                if (w < 1.8f) w = 1.7f;
                else if (w < 2.5f) w = 2;
            } else if (w < m + 1) {
                w = m;
            }
            snapped[k] = w;
        }
        return;
    }
    // Bright paper and grey ink: a unit between the module and the most
    // frequent light width.
    int lightHistogram[kHistogramSize] = {};
    for (int k = 1; k < count; k += 2) ++lightHistogram[roundedWidth(widths[k])];
    int light = 1;
    for (int w = 1; w < kHistogramSize; ++w)
        if (lightHistogram[w] > lightHistogram[light]) light = w;
    const float u = std::round((module + static_cast<float>(light)) / 2.0f);
    for (int k = 0; k < count; ++k) {
        float w = widths[k];
        for (int j = 1; j <= 4; ++j) {
            const float limit = k % 2 == 0 ? j * u : (j + 1) * u + (j <= 2 ? 1.0f : 2.0f);
            if (w < limit) {
                w = j * u;
                break;
            }
        }
        snapped[k] = w;
    }
}

LineRead decodeAlongLine(SingleLineState& line, const LineImage& image, LinePoint p0, LinePoint p1) {
    LineRead read;
    line.lineLength = copyDigitalLine(line, image, p0, p1);
    const bool lightBars = image.options->fourStatePolarity == 2;
    line.parameters = tuneThresholdParameters(line.rawLine, line.lineLength, lightBars);
    detectThresholdEdges(line.rawLine, line.lineLength, line.parameters, line.edges);
    read.edgeCount = line.edges.count;
    if (line.edges.count < kMinLineEdges) {
        read.value = -2;
        return read;
    }
    buildElementList(line);
    const WidthEstimate estimate = estimateWidths(line.widths, line.elementCount, line.histogram);
    line.splitThreshold = splitThreshold(estimate.narrow);
    line.module = estimate.module;

    LineDecoder decoder(line, image);
    int value = decoder.decodeList(line.widths);
    if (value <= 0) {
        snapWidths(line.widths, line.elementCount, line.module, line.parameters, line.snapped);
        value = decoder.decodeList(line.snapped);
    }
    if (value <= 0) return read;

    read.value = value;
    const LineDecoder::Accepted& accepted = decoder.read;
    read.decodability = accepted.decodability;
    read.checkOk = accepted.checkOk;
    read.elementCount = accepted.lastEdge - accepted.firstEdge;
    const auto pointAt = [&](int edge) {
        const int k = std::clamp(static_cast<int>(std::lround(line.positions[edge])), 0, line.lineLength - 1);
        return line.linePoint[k];
    };
    read.reversed = accepted.reversed;
    read.start = pointAt(accepted.reversed ? accepted.lastEdge : accepted.firstEdge);
    read.end = pointAt(accepted.reversed ? accepted.firstEdge : accepted.lastEdge);
    return read;
}

}  // namespace symdec::linear
