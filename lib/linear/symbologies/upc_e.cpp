// UPC-E (number system 0): six digits whose parity pattern carries the check
// digit, reported as the UPC-A expansion or as eight digits.
#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/ean_upc_characters.h"
#include "linear/symbologies/ean_upc_symbols.h"

namespace symdec::linear {

namespace {

// One reading direction: the centred search fixes the first offset whose
// guards and digits read; its parities must then give a verified check digit.
bool readUpcEAttempt(const SegmentContext& segment, bool reversed, UpcERead& read, int& offset) {
    offset = searchCentred(segment.elementCount - kUpcEElements, segment.maxStartOffset, [&](int o) {
        return readUpcEDigits(segment.elementWidths, o, reversed, read);
    });
    return offset >= 0 && resolveUpcECheck(read);
}

}  // namespace

int decodeUpcE(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    if (segment.elementCount < kUpcEElements) return kNotThisSymbology;
    if (!segment.exactSegment)
        segment.elementCount = kUpcEElements;
    else if (segmentTooLong(segment.elementCount, kUpcEElements, segment.maxStartOffset))
        return kNotThisSymbology;

    UpcERead read;
    int offset = -1;
    if (!readUpcEAttempt(segment, false, read, offset) && !readUpcEAttempt(segment, true, read, offset))
        return kNotThisSymbology;

    if (segment.options->gradingEnabled) *decodability = read.margin;
    segment.clearOutput();
    const bool expanded = segment.options->additionOption != 0;
    const int* digits = expanded ? read.upcA : read.compact;
    for (int k = 0; k < (expanded ? 12 : 8); ++k) segment.appendOutput(static_cast<char>('0' + digits[k]));
    segment.symbolFirstElement = offset;
    segment.symbolLastElement = offset + kUpcEElements;
    segment.readReversed = read.reversed;
    return decoderSuccess(kUpcE);
}

}  // namespace symdec::linear
