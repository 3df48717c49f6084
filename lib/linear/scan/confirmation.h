// Confirmation by repeated reads: a decoded symbol is divided into slots
// across the bars' height, scanned again along one line per slot, and
// accepted only when the reads agree.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Status flags of confirmReads.
inline constexpr int kNoQuietZone = 1;
inline constexpr int kNotConfirmed = 2;
inline constexpr int kCheckFailed = 4;
inline constexpr int kConfirmLater = -1;

// Lays the ten slot lines through the symbol with corners `quad`, the read
// running from `start` to `end`. Returns the read's slot (0..9) or -1.
int assignSlot(LinearDecoderState& s, Point start, Point end, const Quad& quad, int divisions);

// Re-scans every other slot line of the result being built
// (s.results[s.resultCount]). False when the symbol may not go on to
// confirmation.
bool rescanSlots(LinearDecoderState& s, int slot, int leftZone, int rightZone);

// Compares the reads of the result being built: kConfirmLater, 0, or a set of
// status flags.
int confirmReads(LinearDecoderState& s, int id, bool checkRequired, int barCount);

// Stores the current read (data of s.segment, end points and flags) in a
// slot of `result` and, with grading on, measures and grades it.
void storeRead(LinearDecoderState& s, ResultRecord& result, int slot, Point start, Point end,
               bool quietZoneOk, uint8_t checkOk, float decodability);

// Records a failed read of `slot`: decode grade 0, or not measured (-1).
void recordFailedRead(LinearDecoderState& s, ResultRecord& result, int slot, bool measured);

// The image points of the current read's outer edges in reading order.
void readEndPoints(const LinearDecoderState& s, Point* start, Point* end);

}  // namespace symdec::linear
