// The 2912-byte result record of a decoded symbol (or of the failure
// record), of which GetPDF417_Info exposes the public view.
#pragma once

#include <cstddef>

#include "symdec64.h"

namespace symdec::pdf417 {

inline constexpr int kTextCapacity = 2711;  // text bytes, the closing 0 included

struct ResultRecord {
    char text[kTextCapacity + 1];
    float corners[8];  // (row, column) pairs as floats
    Pdf417ResultView view;
};
static_assert(sizeof(ResultRecord) == 2912, "a result record is 2912 bytes");
static_assert(offsetof(ResultRecord, corners) == 2712, "corners at 2712");
static_assert(offsetof(ResultRecord, view) == 2744, "public view at 2744");

// A record that found nothing: code -1, its message, no text, grades -1.
void ResetRecord(ResultRecord& record);

// The public view of a failure before any decode.
void ResetFailureView(Pdf417ResultView& view);

// Whether attempt `candidate` is a better failure to report than `kept`:
// located beats not located; a known corrected count (0 or more) beats an
// unknown one and the smaller known one wins; then rows, data columns and
// level, where a positive value beats a negative one.
bool BetterFailure(const Pdf417ResultView& candidate, const Pdf417ResultView& kept);

}  // namespace symdec::pdf417
