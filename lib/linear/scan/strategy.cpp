#include "linear/scan/strategy.h"

#include "linear/scan/dispatch.h"
#include "linear/scan/raster_scan.h"
#include "linear/scan/single_line_scan.h"

namespace symdec::linear {

bool selectStrategy(LinearDecoderState& s) {
    s.segment.exactSegment = true;
    s.segment.maxStartOffset = s.options.maxStartOffset;
    s.dataBarWindowStart = 0;
    s.dataBarWindowEnd = 16000;
    s.compositeState = 0;
    s.dataBarAccumulateMode = false;
    s.activeMask = s.options.symbologyMask;
    setSplitRatios(s);

    const uint32_t mask = s.options.symbologyMask;
    if (mask & kPostalSymbologies) {
        // The postal strategy is not part of the library yet: no result.
    } else if (mask & kDataBarSymbologies) {
        // The DataBar region strategy is not part of the library yet: no result.
    } else {
        // The single-line strategies (option field 20) serve requests for one
        // result, except for Pharmacode alone.
        const EffectiveOptions& o = s.options;
        if (o.scanStrategy != 0 && o.maxResults == 1 && o.singleSymbology != kPharmacode)
            singleLineScan(s);
        else
            rasterScan(s);
    }
    if (s.resultCount == 0 && s.imageStatus == 0) s.imageStatus = 2;
    return s.resultCount > 0;
}

}  // namespace symdec::linear
