/*
 * Corrects a symbol's codewords with the Reed-Solomon decoder over GF(929), then hands the data
 * codewords to the interpretation. CorrectCodewords reverses the reading order into the workspace,
 * marks unreadable words as erasures, gives up when they reach the erasure limit, and copies
 * corrected words back in reading order; DecodeCodewordSequence then checks the length descriptor.
 */
#include "pdf417/error_correction.h"

#include <algorithm>

#include "pdf417/status.h"

namespace symdec::pdf417 {

std::optional<int> ErasureLimit(int rows, int columns, int ecCount) {
    const int n = rows * columns;
    if (rows < 1 || columns < 1 || n > kRs929MaxWords || n - ecCount < 1 || ecCount > kRs929MaxCheckWords) {
        return std::nullopt;
    }
    // Example: 8 check words give max(6, -2) = 6 erasures; 64 give max(48, 54) = 54.
    return std::max(3 * ecCount / 4, ecCount - 10);
}

int CorrectCodewords(DataArea& area, int rows, int columns, int ecCount, CorrectionWorkspace& work,
                     StopCheck stop, CorrectionReport& report) {
    report = {};
    const std::optional<int> limit = ErasureLimit(rows, columns, ecCount);
    if (!limit) return kNotFound;
    const int n = rows * columns;
    const int dataCount = n - ecCount;
    int erasureCount = 0;
    for (int p = 0; p < n; ++p) {
        // The last codeword read becomes position 0, the coefficient of x^0 for the decoder; a
        // value outside 0 .. 928 is an erasure entered as 0.
        const int codeword = area.codewords[n - 1 - p];
        if (codeword < 0 || codeword > 928) {
            work.words[p] = 0;
            work.erasures[erasureCount++] = p;
        } else {
            work.words[p] = codeword;
        }
    }
    report.erasures = erasureCount;
    if (erasureCount >= *limit) {
        report.corrected = ecCount;
        return kErasureLimit;
    }
    const int result = RsDecode929(dataCount, ecCount, work.words.data(), work.erasures.data(), erasureCount, work.rs,
                                   stop);
    // A time-out is reported as kNotFound, not as a failed correction.
    if (result == kRs929Timeout) return kNotFound;
    if (result < 0) return kCorrectionFailed;
    for (int p = 0; p < n; ++p) area.codewords[n - 1 - p] = work.words[p];
    report.corrected = result;
    return result;
}

int DecodeCodewordSequence(DataArea& area, int rows, int columns, int ecCount, CorrectionWorkspace& work,
                           StopCheck stop, CorrectionReport& report) {
    const int corrected = CorrectCodewords(area, rows, columns, ecCount, work, stop, report);
    if (corrected < 0) return corrected;
    // Only data codewords may be interpreted: a descriptor reaching into the
    // error-correction codewords is malformed.
    const int descriptor = area.codewords[0];
    if (descriptor > rows * columns - ecCount) return kEncodationError;
    return InterpretCodewords(area, descriptor) ? kDecoded : kEncodationError;
}

}  // namespace symdec::pdf417
