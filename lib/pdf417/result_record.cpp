/*
 * Puts result records into the not-found state and ranks failed attempts, so that the most
 * informative failure is the one reported.
 */
#include "pdf417/result_record.h"

#include <cstring>
#include <initializer_list>

#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

// +1 when a decides for itself, -1 for b, 0 when the criterion is silent.
int PositiveBeatsNegative(int a, int b) {
    // Decides only when the signs differ, and zero counts as neither: 5 against -1 gives 1, but 0
    // against -1 gives 0.
    if (a > 0 && b < 0) return 1;
    if (b > 0 && a < 0) return -1;
    return 0;
}

}  // namespace

void ResetFailureView(Pdf417ResultView& view) {
    std::memset(&view, 0, sizeof view);
    view.code = kNotFound;
    view.message = StatusMessage(kNotFound);
    view.correctedCount = -1;
    view.ecLevel = -1;
    view.rows = -1;
    view.dataColumns = -1;
    // Treats the 20 consecutive floats starting at symbolContrast as the grades and sets each one
    // to -1.
    float* quality = &view.quality.symbolContrast;
    for (int i = 0; i < 20; ++i) quality[i] = -1;
}

void ResetRecord(ResultRecord& record) {
    std::memset(record.text, 0, sizeof record.text);
    std::memset(record.corners, 0, sizeof record.corners);
    ResetFailureView(record.view);
}

bool BetterFailure(const Pdf417ResultView& candidate, const Pdf417ResultView& kept) {
    if (candidate.located != kept.located) return candidate.located > kept.located;
    const bool knownA = candidate.correctedCount >= 0, knownB = kept.correctedCount >= 0;
    if (knownA != knownB) return knownA;
    // Fewer corrections win, so a count of 2 against 5 prefers the candidate.
    if (knownA && candidate.correctedCount != kept.correctedCount) return candidate.correctedCount < kept.correctedCount;
    for (const int decision : {PositiveBeatsNegative(candidate.rows, kept.rows),
                               PositiveBeatsNegative(candidate.dataColumns, kept.dataColumns),
                               PositiveBeatsNegative(candidate.ecLevel, kept.ecLevel)}) {
        if (decision != 0) return decision > 0;
    }
    // On a full tie the earlier kept failure stays.
    return false;
}

}  // namespace symdec::pdf417
