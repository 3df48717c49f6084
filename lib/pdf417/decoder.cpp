// The PDF417 decoder's interface: handles, option sets, one decode from the
// image copy to the result list, and the failure record.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "pdf417/candidates.h"
#include "pdf417/codeword_reading.h"
#include "pdf417/data_interpretation.h"
#include "pdf417/grading_profiles.h"
#include "pdf417/option_set.h"
#include "pdf417/pattern_search.h"
#include "pdf417/row_indicators.h"
#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

// A maximum below 1 falls back to this size.
constexpr int kDefaultMaximum = 5000;
// Images smaller than 6 rows or 53 columns are not searched. The decode then reports the freshly
// reset failure record.
constexpr int kMinimumRows = 6;
constexpr int kMinimumColumns = 53;

// A set unlinked by Disconnect has a null state and fails this check.
bool Valid(const Pdf417OptionSet* set) {
    return set != nullptr && set->magic == SYMDEC64_PDF417_MAGIC && set->state != nullptr;
}

void ResetInfo(Pdf417ImageInfo& info) {
    info.count = 0;
    info.code = 0;
    info.message = StatusMessage(0);
    info.stopReason = 0;
    info.stopText = kStopTextBeforeDecode;
}

// Pushes the set at the head of the state's doubly linked list of option sets.
void Register(DecoderState& state, Pdf417OptionSet* set) {
    set->state = &state;
    set->next = state.sets;
    if (state.sets != nullptr) state.sets->previous = set;
    state.sets = set;
}

// Does nothing for a set that is already unlinked. Removing the head updates state->sets.
void Unregister(Pdf417OptionSet* set) {
    if (set->state == nullptr) return;
    if (set->previous != nullptr) set->previous->next = set->next;
    else set->state->sets = set->next;
    if (set->next != nullptr) set->next->previous = set->previous;
    set->previous = set->next = nullptr;
    set->state = nullptr;
}

// A new set starts from the state's default options.
Pdf417OptionSet* NewOptionSet(DecoderState& state) {
    Pdf417OptionSet* set = new (std::nothrow) Pdf417OptionSet;
    if (set == nullptr) return nullptr;
    set->options = state.defaults;
    ResetFailureView(set->failureView);
    ResetInfo(set->info);
    Register(state, set);
    return set;
}

void FreeOptionSet(Pdf417OptionSet* set) {
    Unregister(set);
    std::free(set->results);
    // The magic is cleared before deletion so that stale handles fail Valid.
    set->magic = 0;
    delete set;
}

// A result list beyond this many bytes counts as an allocation failure.
constexpr size_t kMaxResultListBytes = size_t{1} << 30;

// Makes the result list hold `count` records; false when memory ran out.
bool ReserveResults(Pdf417OptionSet& set, int count) {
    const size_t wanted = static_cast<size_t>(count);
    // The list never shrinks.
    if (wanted <= set.capacity) return true;
    // Keeps the byte count within 1 << 30 before multiplying.
    if (wanted > kMaxResultListBytes / sizeof(ResultRecord)) return false;
    void* grown = std::realloc(set.results, wanted * sizeof(ResultRecord));
    if (grown == nullptr) return false;
    set.results = static_cast<ResultRecord*>(grown);
    // Only the newly added records are zeroed.
    std::memset(set.results + set.capacity, 0, (wanted - set.capacity) * sizeof(ResultRecord));
    set.capacity = wanted;
    return true;
}

// Copies a record into the result list, its text pointers to its own text.
void StoreResult(Pdf417OptionSet& set, const ResultRecord& record) {
    // The caller keeps filled below capacity; Run stops before storing past maxResults.
    ResultRecord& stored = set.results[set.filled++];
    stored = record;
    // The copied pointers pointed at the building record's text, which the next attempt
    // overwrites.
    stored.view.text = stored.view.text2 = stored.text;
}

// Keeps exact float corners plus integer view corners clamped to the image. A corner (-3.7, 120.2)
// in a 100-column image gives view (0, 99).
void SetCorners(ResultRecord& record, const Point corners[4], int rows, int columns) {
    for (int i = 0; i < 4; ++i) {
        record.corners[2 * i] = corners[i].row;
        record.corners[2 * i + 1] = corners[i].col;
        record.view.corners[2 * i] = std::clamp(static_cast<int>(corners[i].row), 0, rows - 1);
        record.view.corners[2 * i + 1] = std::clamp(static_cast<int>(corners[i].col), 0, columns - 1);
    }
}

class Decoding {
public:
    Decoding(Pdf417OptionSet& set, int rows, int columns) : set_(set), state_(*set.state), rows_(rows), columns_(columns) {}

    // Runs the strategy sequence over the loaded image.
    void Run();

private:
    // Decodes one candidate into the record being built; true when decoded.
    bool TryCandidate(Candidate& candidate);
    // Keeps the attempt's record (and, for grading, its outline) when it is
    // the better failure.
    void KeepFailure(const Candidate* candidate, const SymbolDimensions* dimensions);
    void FinishRecord(int code);

    Pdf417OptionSet& set_;
    DecoderState& state_;
    int rows_;
    int columns_;
};

void Decoding::KeepFailure(const Candidate* candidate, const SymbolDimensions* dimensions) {
    // Only a failure that BetterFailure ranks above the current one replaces it.
    if (!BetterFailure(state_.building.view, state_.failure.view)) return;
    state_.failure = state_.building;
    DecoderState::FailedAttempt& attempt = state_.failedAttempt;
    // An outline exists only once the row indicators gave dimensions. GradeFailedAttempt depends
    // on this flag.
    attempt.valid = candidate != nullptr && dimensions != nullptr;
    if (!attempt.valid) return;
    for (int i = 0; i < 4; ++i) attempt.outline[i] = candidate->found[i];
    attempt.rows = dimensions->rows;
    attempt.columns = dimensions->columns;
    attempt.grading = state_.grading;
    attempt.entry = state_.entry;
}

void Decoding::FinishRecord(int code) {
    ResultRecord& record = state_.building;
    record.view.code = code;
    record.view.message = StatusMessage(code);
    // The quality block is filled for successes and failures alike. A failure clears the text
    // view.
    state_.grading.decoded = code == kDecoded;
    FillQualityBlock(state_.grading, state_.options.grading, record.view.quality);
    if (code != kDecoded) {
        record.view.text = record.view.text2 = nullptr;
        record.view.length = 0;
    }
}

bool Decoding::TryCandidate(Candidate& candidate) {
    ResultRecord& record = state_.building;
    ResetRecord(record);
    state_.grading.ResetSymbol();
    record.view.located = 1;
    SetCorners(record, candidate.extended, rows_, columns_);
    SymbolDimensions dimensions;
    int code = ReadRowIndicators(state_, candidate, dimensions);
    // A failure at the row indicators keeps no outline, so that attempt cannot be graded later.
    if (code != kDecoded) {
        FinishRecord(code);
        KeepFailure(nullptr, nullptr);
        return false;
    }
    record.view.rows = dimensions.rows;
    record.view.dataColumns = dimensions.columns;
    record.view.ecLevel = dimensions.level;
    // A time-out in the grading profiles ends grading for this decode.
    if (state_.options.grading && !MeasureStartPatternEdges(state_, candidate.found, dimensions.columns)) {
        // state_.options is copied from the set at each Decode, so this turns off grading only for
        // the rest of this decode.
        state_.options.grading = false;
    }
    MatrixReading reading;
    code = ReadCodewordMatrix(state_, candidate, dimensions, reading);
    record.view.correctedCount = reading.report.corrected;
    const Point* p = candidate.extended;
    // When the first row lies at P1, P0 is swapped with P1 and P2 with P3.
    const Point ordered[4] = {p[kP1], p[kP0], p[kP3], p[kP2]};
    SetCorners(record, reading.firstRowAtP1 ? ordered : p, rows_, columns_);
    if (code == kDecoded) {
        const int length = FinishText(state_.data, record.text, kTextCapacity);
        if (length < 0) {
            // A text that does not fit the record becomes an encodation error.
            code = kEncodationError;
        } else {
            record.view.length = length;
            record.view.text = record.view.text2 = record.text;
        }
    }
    if (code == kDecoded && state_.options.grading) {
        // Row profiles are measured only for decoded symbols. Failures are profiled later, through
        // the kept attempt.
        MeasureRowProfiles(state_, candidate.found, dimensions.rows, dimensions.columns);
    }
    FinishRecord(code);
    if (code != kDecoded) KeepFailure(&candidate, &dimensions);
    return code == kDecoded;
}

void Decoding::Run() {
    const int maxResults = state_.options.maxResults;
    const StrategySequence sequence = StrategyFor(state_.options.searchMode);
    state_.shared = SharedSmoothing(sequence);
    for (int e = 0; e < sequence.count; ++e) {
        const int found = SearchStrategy(state_, sequence.entries[e]);
        if (state_.timer.stopped()) return;
        // A negative count is the strategy's failure code. Corners of a rejected candidate, if
        // any, mark the failure record as located.
        if (found < 0) {
            ResetRecord(state_.building);
            state_.grading.ResetSymbol();
            if (state_.hasRejected) {
                state_.building.view.located = 1;
                SetCorners(state_.building, state_.rejected.extended, rows_, columns_);
            }
            FinishRecord(found);
            KeepFailure(nullptr, nullptr);
            continue;
        }
        for (int i = 0; i < found; ++i) {
            Candidate& candidate = state_.candidates[i];
            // Candidates overlapping an already decoded symbol are skipped.
            if (OverlapsDecoded(candidate.extended, set_.results, set_.filled)) continue;
            if (TryCandidate(candidate)) {
                // The full check comes after decoding, so a further success when the list already
                // holds maxResults ends the run without being stored.
                if (set_.filled >= maxResults) return;  // the list is full
                StoreResult(set_, state_.building);
                state_.decodedCount = set_.filled;
                if (maxResults == 1) return;
            }
            if (state_.timer.stopped()) return;
        }
    }
}

// A decode that found nothing grades the attempt behind its failure record
// (the best failed attempt by the failure ranking): its row profiles.
void GradeFailedAttempt(DecoderState& state) {
    DecoderState::FailedAttempt& attempt = state.failedAttempt;
    // Restores the grading and entry saved with the attempt, so the profiles are measured with
    // that attempt's state.
    state.grading = attempt.grading;
    state.entry = attempt.entry;
    MeasureRowProfiles(state, attempt.outline, attempt.rows, attempt.columns);
    FillQualityBlock(state.grading, true, state.failure.view.quality);
}

}  // namespace

bool DecoderState::Initialise(int rows, int columns) {
    // Capacity is the larger of the two maxima, each defaulting to 5000. Rows 1000 with columns 0
    // give 5000.
    capacity = std::max(rows < 1 ? kDefaultMaximum : rows, columns < 1 ? kDefaultMaximum : columns);
    // Lines run at most across the padded copy's diagonal.
    const long long length = 2LL * (capacity + 2 * kBorder) + 16;
    // Each buffer holds 2 * length entries, so that size must fit an int.
    if (length > std::numeric_limits<int>::max() / 2) return false;
    lineBufferLength = static_cast<int>(length);
    profile.reset(new (std::nothrow) int[2 * static_cast<size_t>(length)]);
    scratch.reset(new (std::nothrow) int[2 * static_cast<size_t>(length)]);
    edges.reset(new (std::nothrow) Edge[2 * static_cast<size_t>(length)]);
    extremes.reset(new (std::nothrow) Edge[2 * static_cast<size_t>(length)]);
    if (!profile || !scratch || !edges || !extremes || !strip.Allocate(capacity + 2 * kProfileMargin + 2, capacity) ||
        !kept.Allocate(capacity + 2 * kBorder)) {
        return false;
    }
    padded.Allocate(capacity);  // without it the caller's rows are read directly
    ResetRecord(building);
    ResetRecord(failure);
    return true;
}

Pdf417OptionSet* Connect(int maxRows, int maxColumns) {
    DecoderState* state = new (std::nothrow) DecoderState;
    if (state == nullptr) return nullptr;
    state->defaults = DefaultOptions();
    // If setup fails, the state is deleted and no handle is returned.
    Pdf417OptionSet* set = state->Initialise(maxRows, maxColumns) ? NewOptionSet(*state) : nullptr;
    if (set == nullptr) delete state;
    return set;
}

Pdf417OptionSet* CreateOptions(Pdf417OptionSet* handle, const Pdf417Options* options) {
    if (!Valid(handle)) return nullptr;
    Pdf417OptionSet* set = NewOptionSet(*handle->state);
    // The new set shares the handle's state. A given options record is applied over the defaults.
    if (set != nullptr && options != nullptr) ApplyOptionRecord(*options, set->options);
    return set;
}

namespace {

bool Searchable(int rows, int columns, unsigned char* const* rowPointers) {
    // Every row pointer must be non-null.
    return rows >= kMinimumRows && columns >= kMinimumColumns && rowPointers != nullptr &&
           std::none_of(rowPointers, rowPointers + rows, [](const unsigned char* row) { return row == nullptr; });
}

// Filters and copies the image, then runs the search.
void Search(Pdf417OptionSet& set, DecoderState& state, int rows, int columns, unsigned char* const* rowPointers) {
    state.timer.Start(state.options.timeLimitMs);
    // The filter runs only for the values -1 and 1, with the flag telling which of the two.
    if (state.options.imageFilter == -1 || state.options.imageFilter == 1) {
        ApplyImageFilter(rowPointers, rows, columns, state.options.imageFilter == -1);
    }
    // Dimensions at or beyond capacity are cut to capacity - 1, so capacity 5000 and 6000 columns
    // give 4999. Decoding still receives the full size for clamping corners.
    const int usedRows = rows < state.capacity ? rows : state.capacity - 1;
    const int usedColumns = columns < state.capacity ? columns : state.capacity - 1;
    state.padded.Load(rowPointers, usedRows, usedColumns, state.raster);
    state.strip.Clear(usedColumns);
    state.kept.Clear();
    // Allows 20 candidates per result plus 2 (62 for maxResults 3), capped at kMaxCandidates.
    // Computing in long long avoids overflow for large maxResults.
    const long long limit = 20LL * state.options.maxResults + 2;
    state.candidateLimit = static_cast<int>(std::min<long long>(limit, kMaxCandidates));
    Decoding(set, rows, columns).Run();
}

// The image information after a decode, with the failure view when nothing
// is reported.
void Finish(Pdf417OptionSet& set, DecoderState& state) {
    // After a time-out no results are reported even if some were stored. A failed attempt is
    // graded only without results, with grading on, a valid attempt and no time-out.
    state.stopReason = state.timer.stopped() ? 1 : 0;
    if (set.filled == 0 && state.options.grading && state.failedAttempt.valid && state.stopReason == 0) {
        GradeFailedAttempt(state);
    }
    set.info.stopReason = state.stopReason;
    set.info.stopText = StopReasonText(state.stopReason);
    set.info.count = state.stopReason != 0 ? 0 : set.filled;
    // Without results, the failure view and its code are reported. Otherwise info.code keeps the 0
    // set by ResetInfo.
    if (set.info.count == 0) {
        set.failureView = state.failure.view;
        set.failureView.message = StatusMessage(set.failureView.code);
        set.info.code = set.failureView.code;
    }
    set.info.message = StatusMessage(set.info.code);
}

}  // namespace

int Decode(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers) {
    if (!Valid(set)) return kInvalidHandle;
    DecoderState& state = *set->state;
    set->filled = 0;
    ResetInfo(set->info);
    state.options = set->options;
    // The minimum of one result is written to both the set and the decode's copy.
    if (set->options.maxResults < 1) set->options.maxResults = state.options.maxResults = 1;
    // The failure record, the stop flag and the stop reason start afresh
    // before anything can end the decode.
    ResetRecord(state.building);
    ResetRecord(state.failure);
    state.timer.Start(0);
    state.stopReason = 0;
    state.grading = GradingState{};
    state.failedAttempt.valid = false;
    // The pointer is set again after ReserveResults, because realloc may move the list.
    state.decoded = set->results;
    state.decodedCount = 0;
    if (!ReserveResults(*set, state.options.maxResults)) {
        // With no result list the decode skips the search and reports out of memory.
        state.failure.view.code = kOutOfMemory;
    } else if (Searchable(rows, columns, rowPointers)) {
        state.decoded = set->results;
        Search(*set, state, rows, columns, rowPointers);
    }
    Finish(*set, state);
    return set->info.count;
}

Pdf417ImageInfo* ImageInfo(Pdf417OptionSet* set) { return Valid(set) ? &set->info : nullptr; }

Pdf417ResultView* ResultView(Pdf417OptionSet* set, int index) {
    if (!Valid(set)) return nullptr;
    // Index 0 or below gives the first result, or the failure view when nothing was reported.
    // Higher indices must be below both maxResults and the count.
    if (index < 1) return set->info.count < 1 ? &set->failureView : &set->results[0].view;
    if (index >= set->options.maxResults || index >= set->info.count) return nullptr;
    return &set->results[index].view;
}

void DeleteOptions(Pdf417OptionSet** handleVariable) {
    if (handleVariable == nullptr || *handleVariable == nullptr) return;
    Pdf417OptionSet* set = *handleVariable;
    // Only the magic is checked, so a set unlinked by Disconnect can still be freed; Unregister
    // skips it since its state is null.
    if (set->magic != SYMDEC64_PDF417_MAGIC) return;
    FreeOptionSet(set);
    *handleVariable = nullptr;
}

void Disconnect(Pdf417OptionSet** handleVariable) {
    if (handleVariable == nullptr || !Valid(*handleVariable)) return;
    Pdf417OptionSet* set = *handleVariable;
    DecoderState* state = set->state;
    // Only the given set is freed. The others are unlinked but stay allocated for DeleteOptions.
    FreeOptionSet(set);
    // Sets still bound to the state lose their link: later calls with them
    // are refused instead of reaching freed memory.
    while (state->sets != nullptr) Unregister(state->sets);
    delete state;
    *handleVariable = nullptr;
}

}  // namespace symdec::pdf417
