// Error correction of a symbol's codeword sequence and its hand-over to the
// data interpretation.
#pragma once

#include <array>
#include <optional>

#include "pdf417/data_interpretation.h"
#include "pdf417/gf929.h"

namespace symdec::pdf417 {

struct CorrectionWorkspace {
    Rs929Workspace rs;
    std::array<int, kRs929MaxWords> words;
    std::array<int, kRs929MaxWords> erasures;
};

struct CorrectionReport {
    int corrected = -1;  // -1: correction did not run
    int erasures = 0;
};

// The error-correction codeword count of a level (0 .. 8).
constexpr int EcCodewordCount(int level) { return 2 << level; }

// The number of unreadable codewords at which CorrectCodewords gives a
// sequence of rows x columns codewords up (kErasureLimit); none when it
// refuses the sequence before counting them.
std::optional<int> ErasureLimit(int rows, int columns, int ecCount);

// Corrects area.codewords[0 .. rows * columns - 1] (reading order, -1 for a
// codeword that could not be read) in place. Returns the number of corrected
// codewords, kErasureLimit (with report.corrected = ecCount), kCorrectionFailed,
// or kNotFound for a malformed sequence or a time-out.
int CorrectCodewords(DataArea& area, int rows, int columns, int ecCount, CorrectionWorkspace& work,
                     StopCheck stop, CorrectionReport& report);

// Corrects the sequence, checks the symbol length descriptor against the
// data codewords and interprets them. Returns kDecoded or the failure code.
int DecodeCodewordSequence(DataArea& area, int rows, int columns, int ecCount, CorrectionWorkspace& work,
                           StopCheck stop, CorrectionReport& report);

}  // namespace symdec::pdf417
