// Option records of the linear family: defaults, the symbology selection of
// field 1 and the clamping of every other field.
#include <algorithm>

#include "linear/interface/linear_context.h"

namespace symdec::linear {
namespace {

// Selection value 18 is not a symbology of its own: it means four-state with 69 bars.
constexpr int kFourStateBars69 = 18;

// The value when it lies in lo..hi, else `otherwise`.
int within(int value, int lo, int hi, int otherwise) {
    return value >= lo && value <= hi ? value : otherwise;
}

}  // namespace

// Minus one marks a field as unset. Symbology -1 keeps the default mask, region bounds of -1 cover
// the whole image, and quietZoneRatio -1 stays -1 because it lies outside 4..18.
LinearOptions defaultOptions() {
    LinearOptions o{};
    o.maxResults = 1;
    o.symbology = -1;
    o.grading = 1;
    o.quietZoneRatio = -1;
    o.imbRepairCount = 2;
    o.scanDirections = 2;
    o.scanLineDistance = 8;
    o.roiFirstColumn = o.roiLastColumn = o.roiFirstRow = o.roiLastRow = -1;
    o.fourStateBarCount = 65;
    o.fourStatePolarity = 3;
    return o;
}

void mapSymbologySelection(LinearOptions& stored, EffectiveOptions& e) {
    // The rewrite lands in the stored options, so every later decode with this set sees kFourState
    // with 69 bars.
    if (stored.symbology == kFourStateBars69) {
        stored.symbology = kFourState;
        stored.fourStateBarCount = 69;
    }
    const int v = stored.symbology;
    e.symbologyMask = kDefaultSymbologies;
    e.singleSymbology = 0;
    // Zero or negative selections keep the default symbology mask with no single symbology.
    if (v <= 0) return;
    if (v <= kDataBarExpanded || v == kCode93) {
        e.symbologyMask = symbologyBit(v);
        e.singleSymbology = v;
        return;
    }
    // Any other value is a bit set.
    const auto bits = static_cast<uint32_t>(v);
    // Only when no default-family bit is set are the single bits tried, in the order 0x11, 0x8,
    // 0x2. So a value holding both 0x1 and 0x8 gives four-state. A value matching nothing keeps
    // the default mask.
    if (bits & kDefaultSymbologies) {
        e.symbologyMask = bits & kDefaultSymbologies;
    } else if (bits & 0x11u) {
        e.symbologyMask = symbologyBit(kFourState);
        e.singleSymbology = kFourState;
    } else if (bits & 0x8u) {
        e.symbologyMask = symbologyBit(kIntelligentMail);
        e.singleSymbology = kIntelligentMail;
    } else if (bits & 0x2u) {
        e.symbologyMask = symbologyBit(kPharmacode);
        e.singleSymbology = kPharmacode;
    } else if (bits & kDataBarSymbologies) {
        e.symbologyMask = bits & kDataBarSymbologies;
    }
}

// Each field is range-checked independently. The stored record is non-const only because of the
// symbology rewrite.
EffectiveOptions effectiveOptions(LinearOptions& o, int additionOption, int width, int height) {
    EffectiveOptions e;
    mapSymbologySelection(o, e);
    e.maxResults = within(o.maxResults, 1, kMaxResults, 1);
    e.gradingEnabled = o.grading == 1;
    e.i25CheckRequired = o.i25CheckDigit == 1;
    e.code39CheckRequired = o.code39CheckChar == 1;
    e.quietZoneRatio = within(o.quietZoneRatio, 4, 18, -1);
    e.maxStartOffset = o.maxStartOffset;
    e.imbRepairCount = o.imbRepairCount;
    e.pharmacodeOption = within(o.pharmacodeOption, 0, 5, 0);
    // 0 columns only, 1 rows only, anything else both.
    e.scanDirections = within(o.scanDirections, 0, 1, 2);
    e.scanLineDistance = within(o.scanLineDistance, 1, 20, 8);
    e.codabarCheckRequired = o.codabarCheckChar == 1;
    e.code39FullAscii = o.code39FullAscii == 1;
    // Each bound outside the image falls back to the matching edge, and swapped bounds are put in
    // order. For example, with width 640, first 500 and last 100 give columns 100..500, while last
    // -1 gives 500..639.
    const int firstColumn = within(o.roiFirstColumn, 0, width - 1, 0);
    const int lastColumn = within(o.roiLastColumn, 0, width - 1, width - 1);
    const int firstRow = within(o.roiFirstRow, 0, height - 1, 0);
    const int lastRow = within(o.roiLastRow, 0, height - 1, height - 1);
    e.regionLeft = std::min(firstColumn, lastColumn);
    e.regionRight = std::max(firstColumn, lastColumn);
    e.regionTop = std::min(firstRow, lastRow);
    e.regionBottom = std::max(firstRow, lastRow);
    e.fourStateBarCount = within(o.fourStateBarCount, 20, 99, 65);
    // The default of 3 is outside 1..2 and becomes 1.
    e.fourStatePolarity = within(o.fourStatePolarity, 1, 2, 1);
    e.scanStrategy = within(o.scanStrategy, 0, 2, 0);
    e.additionOption = additionOption;
    return e;
}

}  // namespace symdec::linear
