// Decoding along one raw image line for the single-line strategies: the
// threshold detector's edges become an element list, the list is cut at
// wide light elements and the decoders slide over each piece.
#pragma once

#include <cstdint>

#include "linear/scan/single_line_edges.h"
#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

// Elements of one line's list (at most 300 edges are used).
inline constexpr int kMaxLineEdges = 300;
inline constexpr int kMaxLineElements = kMaxLineEdges;
// Fewer edges than this on a line are not decoded.
inline constexpr int kMinLineEdges = 17;
// The smallest module the width estimate replaces by a divisor above it.
inline constexpr int kMinimumModule = 5;

struct LinePoint {
    int x = 0;
    int y = 0;
};

// The outcome of decoding along one line.
struct LineRead {
    int value = -1;          // decoder return value; -1 nothing, -2 too few edges
    float decodability = -1.0f;
    uint8_t checkOk = 1;
    int edgeCount = 0;       // edges the detector found on the line
    int elementCount = 0;    // elements of the read symbol
    LinePoint start;         // image points of the symbol's outer edges,
    LinePoint end;           //   in reading order
    bool reversed = false;   // read from the symbol's end
};

// The single-line strategies' working store (part of the context's state).
struct SingleLineState {
    unsigned char rawLine[kMaxRawLine];
    LinePoint linePoint[kMaxRawLine];  // image pixel of each raw-line pixel
    int lineLength = 0;
    ThresholdParameters parameters;
    ThresholdEdges edges;
    // Element list: widths, their edge positions on the raw line, and the
    // widths snapped to the module for the second attempt.
    float widths[kMaxLineElements + 1];
    float positions[kMaxLineElements + 2];
    float snapped[kMaxLineElements + 1];
    float reversedWidths[kMaxLineElements + 1];
    float reversedPositions[kMaxLineElements + 2];
    int elementCount = 0;
    int startAdjustment = 0;  // -1 when a leading dark element was added
    float splitThreshold = 0.0f;
    float module = 0.0f;      // m of the width estimate
    int histogram[256];
    // The decoders' segment and scratch.
    SegmentContext segment;
    float scratch[kMaxLineElements + 1];
};

// The image the single-line strategies read and what they decode.
struct LineImage {
    unsigned char* const* rows = nullptr;
    int width = 0;
    int height = 0;
    const EffectiveOptions* options = nullptr;
    uint32_t mask = 0;  // symbologies tried
};

// Copies the digital line p0 -> p1 into the raw line, finds its edges and
// decodes it. The decoded text is in line.segment.
LineRead decodeAlongLine(SingleLineState& line, const LineImage& image, LinePoint p0, LinePoint p1);

// Width estimate of an element list: the narrow width x (used for the split
// threshold) and the module m (used for snapping), from the rounded widths.
struct WidthEstimate {
    float narrow = 0.0f;
    float module = 0.0f;
};
WidthEstimate estimateWidths(const float* widths, int count, int* histogram);

// Elements of odd index wider than this cut the list.
float splitThreshold(float narrow);

// Snaps the widths to multiples of the module for the second attempt.
void snapWidths(const float* widths, int count, float module, const ThresholdParameters& parameters,
                float* snapped);

}  // namespace symdec::linear
