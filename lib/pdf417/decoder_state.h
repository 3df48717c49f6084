// The working store of a PDF417 decoder: one per connect call, shared by the
// option sets created on it, used by one decode at a time.
#pragma once

#include <memory>

#include "pdf417/bounded_list.h"
#include "pdf417/error_correction.h"
#include "pdf417/grading.h"
#include "pdf417/kept_extremes.h"
#include "pdf417/options.h"
#include "pdf417/raster.h"
#include "pdf417/result_record.h"
#include "pdf417/scan_lines.h"
#include "pdf417/scan_types.h"
#include "pdf417/timer.h"

struct Pdf417OptionSet;

namespace symdec::pdf417 {

inline constexpr int kMaxHitsPerPass = 500;
inline constexpr int kMaxColumns = 500;
// Candidates of one strategy entry: a mutual pair and a one-sided symbol per
// start column, and a pairing per start and per stop column.
inline constexpr int kMaxCandidates = 4 * kMaxColumns + 2;
inline constexpr int kMaxRows = 90;
inline constexpr int kMaxDataColumns = 30;

// One cell of the codeword matrix: the value, -1 when unread.
struct MatrixCell {
    int value = -1;
};

struct CodewordMatrix {
    MatrixCell cells[kMaxRows][kMaxDataColumns];
    void Reset();
};

struct DecoderState {
    int capacity = 0;  // the larger of the maximum rows and columns
    DecoderOptions defaults;
    DecoderOptions options;     // of the decode in progress
    int scanParameter = 4;      // T of hit gathering: max(2 line step, 4)
    StrategyEntry entry{12, 1}; // of the search in progress

    PaddedImage padded;
    Raster raster;
    std::unique_ptr<int[]> profile;     // two scan lines, or a row profile
    std::unique_ptr<int[]> scratch;     // two more lines
    std::unique_ptr<Edge[]> edges;      // two lines' edges
    ColumnStrip strip;                  // columns read for transposed passes
    std::unique_ptr<Edge[]> extremes;   // two lines' extremes
    // The smoothing of several strategy entries and their smallest swing
    // (swing 0: none): their lines' extremes at that swing are found once,
    // kept, and give each entry's edges.
    StrategyEntry shared{0, 0};
    KeptExtremes kept;
    int lineBufferLength = 0;

    // Hits of a pass and of its reversed partner, scanned together.
    struct PassHits {
        BoundedList<Hit, kMaxHitsPerPass> start, stop;
    } hits[2];
    BoundedList<Column, kMaxColumns> startColumns, stopColumns;
    BoundedList<CollectedColumn, kMaxColumns> collectedStart, collectedStop;
    BoundedList<Candidate, kMaxCandidates> candidates;
    int candidateLimit = 0;  // 20 x maxResults + 2, at most kMaxCandidates
    // With one result wanted: the candidate that failed its shape check.
    Candidate rejected;
    bool hasRejected = false;

    CodewordMatrix matrix;
    DataArea data;
    CorrectionWorkspace correction;

    ResultRecord building;  // the record of the attempt in progress
    ResultRecord failure;   // the best failed attempt

    // The attempt behind the failure record, for grading a decode that
    // found nothing: its outline, dimensions and measurements.
    struct FailedAttempt {
        bool valid = false;
        Point outline[4];
        int rows = 0;
        int columns = 0;
        GradingState grading;
        StrategyEntry entry{12, 1};
    } failedAttempt;

    DecodeTimer timer;
    int stopReason = 0;
    GradingState grading;

    // Symbols decoded so far by the decode in progress.
    const ResultRecord* decoded = nullptr;
    int decodedCount = 0;

    Pdf417OptionSet* sets = nullptr;  // option sets bound to this state

    // Allocates the buffers for images up to the maxima; false when memory
    // ran out (the padded copy alone may be missing).
    bool Initialise(int rows, int columns);
};

}  // namespace symdec::pdf417
