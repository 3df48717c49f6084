// EAN-13 (UPC-A reads as EAN-13 with leading digit 0) and EAN-8.
#include <algorithm>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/ean_upc_characters.h"
#include "linear/symbologies/ean_upc_symbols.h"

namespace symdec::linear {

namespace {

// Per-variant geometry: the symbol's element count and the digits in each half.
struct EanLayout {
    int id;
    int elements;
    int digitsPerHalf;
};

// Shared by EAN-13 and EAN-8: locate the guards, read the digits, test the check digit, then write
// the digits as text.
int decodeEan(SegmentContext& segment, float* decodability, uint8_t* checkOk, const EanLayout& layout) {
    *decodability = -1.0f;
    *checkOk = 1;
    if (segment.elementCount < layout.elements) return kNotThisSymbology;
    // Without an exact segment the count is cut to one symbol's length, which leaves the guard
    // search a range of zero.
    if (!segment.exactSegment)
        segment.elementCount = layout.elements;
    else if (segmentTooLong(segment.elementCount, layout.elements, segment.maxStartOffset))
        return kNotThisSymbology;

    const float* widths = segment.elementWidths;
    float guardMargin = 0.0f;
    // guardMargin is reset on every tried offset, so after the search it holds the margin of the
    // accepted offset only.
    const int offset = searchCentred(segment.elementCount - layout.elements, segment.maxStartOffset, [&](int o) {
        guardMargin = 1e30f;
        return eanGuardsFit(widths, o, layout.digitsPerHalf, guardMargin);
    });
    if (offset < 0) return kNotThisSymbology;
    EanSymbolRead read;
    // Seeding with the guard margin lets readEanDigits lower it to the minimum over guards and
    // digits.
    read.margin = guardMargin;
    if (!readEanDigits(widths, offset, layout.digitsPerHalf, read)) return kNotThisSymbology;
    if (!gtinCheckPasses(read.digits, read.digitCount)) {
        // A wrong EAN-13 check digit rejects the read; EAN-8 reports it.
        if (layout.id == kEan13) return kNotThisSymbology;
        *checkOk = 0;
    }

    if (segment.options->gradingEnabled) *decodability = read.margin;
    segment.clearOutput();
    for (int k = 0; k < read.digitCount; ++k) segment.appendOutput(static_cast<char>('0' + read.digits[k]));
    segment.symbolFirstElement = offset;
    // One past the symbol's last element.
    segment.symbolLastElement = offset + layout.elements;
    segment.readReversed = read.reversed;
    return decoderSuccess(layout.id);
}

}  // namespace

int decodeEan13(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    return decodeEan(segment, decodability, checkOk, {kEan13, kEan13Elements, 6});
}

int decodeEan8(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    return decodeEan(segment, decodability, checkOk, {kEan8, kEan8Elements, 4});
}

}  // namespace symdec::linear
