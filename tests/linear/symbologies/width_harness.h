// Runs a symbology decoder on element widths given directly, without an
// image: the segment a dispatcher would hand over after edge extraction.
#pragma once

#include <string>
#include <vector>

#include "linear/scan/symbology_decoder.h"

namespace lineartest {

// Element widths in modules of a one-row symbol encoded by libzint (first
// element a bar, no quiet zones). `option2` is libzint's option_2.
std::vector<float> ModuleWidths(int zintSymbology, const std::string& data, int option2 = 0);

// Element widths from a module string ('1' dark, '0' light), first a bar.
std::vector<float> WidthsOfModules(const std::string& modules);

// Width transforms for building cases.
std::vector<float> Scaled(std::vector<float> widths, float samplesPerModule);
std::vector<float> Reversed(std::vector<float> widths);
// Dark elements (even indices) grow by `spread`, light ones shrink by it.
std::vector<float> InkSpread(std::vector<float> widths, float spread);
// `before` elements in front and `after` behind, alternating light/dark
// around the symbol so that element parity is kept, each `width` wide.
std::vector<float> Padded(std::vector<float> widths, int before, int after, float width);

class WidthHarness {
public:
    WidthHarness();

    symdec::linear::EffectiveOptions options;

    // Loads a segment; edges start at `origin` samples.
    void Load(const std::vector<float>& widths, bool exactSegment = true, int maxStartOffset = 0,
              bool firstElementDark = true, float origin = 10.0f);
    // Sample coordinates of a straight scan line through the segment, for
    // decoders that look at the image direction (Pharmacode).
    void SetScanLine(int x0, int y0, int x1, int y1);

    // Calls the decoder after resetting the outputs like the dispatcher.
    int Run(symdec::linear::SymbologyDecoder decoder);

    symdec::linear::SegmentContext& Segment() { return segment_; }
    std::string Text() const { return std::string(segment_.decodedData, segment_.decodedLength); }
    float decodability = 0.0f;
    uint8_t checkOk = 0;

private:
    symdec::linear::SegmentContext segment_;
    std::vector<float> widths_;
    std::vector<float> edges_;
    std::vector<float> scratch_;
    std::vector<int> sampleX_;
    std::vector<int> sampleY_;
};

}  // namespace lineartest
