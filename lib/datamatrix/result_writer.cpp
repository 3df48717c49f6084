/*
 * Turns the decoder's candidate and symbol state into result records of the current option set.
 * Each working-image coordinate goes through CallerPosition, which undoes the half-resolution
 * search, the filter shift and the decimation of search level 1, in that order.
 * AppendDecodedRecord appends to the set's record table and copies the text into its shared text
 * buffer, advancing recordCount and textUsed together. WriteFailureRecord always overwrites record
 * 0. Every record is graded last, after its location fields are set.
 */
#include "datamatrix/result_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datamatrix/decoder_context.h"
#include "datamatrix/grading.h"

namespace symdec::dm {
namespace {

// Stored as appendCount to mark a reader-programming symbol, in place of a structured-append
// count.
constexpr int kReaderProgrammingCount = 255;

void WriteCorners(const DmDecoder& d, DmResult& record) {
    const Candidate& c = d.candidate;
    for (int i = 0; i < 4; ++i) {
        // Corners are interleaved per corner, row then column: entries 0 and 1 hold corner 0,
        // entries 6 and 7 hold corner 3.
        record.corners[2 * i] = CallerCoordinate(d, c.fit[static_cast<size_t>(i)].row, c.halfResolution);
        record.corners[2 * i + 1] = CallerCoordinate(d, c.fit[static_cast<size_t>(i)].column, c.halfResolution);
    }
}

void WriteLocation(const DmDecoder& d, DmResult& record) {
    const Candidate& c = d.candidate;
    WriteCorners(d, record);
    // A negative module count, such as the -1 RecordOutcome sets on an unlocated best failure, is
    // reported as 0.
    record.rows = std::max(c.moduleRows, 0);
    record.columns = std::max(c.moduleColumns, 0);
    record.mirrored = c.mirrored ? 1 : 0;
    record.halfResolution = c.halfResolution ? 1 : 0;
    record.polarity = c.polarity;
}

}  // namespace

float CallerPosition(const DmDecoder& d, float value, bool halfResolution) {
    float v = value;
    // The order of the steps matters. For example, 10 at half resolution becomes 21, a filter
    // shift of 1 makes it 22, and search level 1 doubles it to 44.
    if (halfResolution) v = 2 * v + 1;
    v += static_cast<float>(d.image.filterShift);
    if (d.options.searchLevel == 1) v *= 2;
    return v;
}

float CallerCoordinate(const DmDecoder& d, float value, bool halfResolution) {
    // The value is truncated before mapping, so 10.7 and 10.2 both give the result of 10.
    return CallerPosition(d, std::trunc(value), halfResolution);
}

void ResetRecord(DmDecoder& d, DmResult& record) {
    std::memset(&record, 0, sizeof record);
    // The text points into the decoder's own noText buffer, not into the option set's text buffer.
    record.text = d.noText + 3;
    record.decodeStatus = -1;
    record.polarity = kPolarityUnknown;
    GradeRecord(d, record, false);
}

bool AppendDecodedRecord(DmDecoder& d, int status) {
    DmOptionSet& set = *d.current;
    if (d.recordCount >= set.options.maxSymbols) return false;
    const DecodedData& data = d.symbol.data;
    // data.length counts the identifier and the text; the extra byte copies the terminating NUL,
    // so record.text is NUL-terminated.
    const size_t bytes = static_cast<size_t>(data.length) + 1;  // identifier, text and NUL
    // Both limits are checked before anything changes, so a refusal leaves textUsed, recordCount
    // and the table untouched.
    if (d.textUsed + bytes > set.text.size()) return false;
    char* stored = set.text.data() + d.textUsed;
    std::memcpy(stored, data.text.data(), bytes);
    d.textUsed += bytes;

    DmResult& record = set.results[static_cast<size_t>(d.recordCount++)];
    std::memset(&record, 0, sizeof record);
    WriteLocation(d, record);
    // The decoded symbol's size and mirroring replace what WriteLocation took from the candidate,
    // because DecodeSymbol may have decoded the transposed matrix.
    record.rows = d.symbol.size->rows;
    record.columns = d.symbol.size->columns;
    record.mirrored = d.symbol.mirrored ? 1 : 0;
    // The identifier bytes are skipped, so the record's length and text cover only the data.
    record.length = data.length - kIdentifierLength;
    record.text = stored + kIdentifierLength;
    record.decodeStatus = status;
    if (data.readerProgramming) {
        record.appendCount = kReaderProgrammingCount;
    } else if (data.saCount > 0) {
        record.appendCount = data.saCount;
        record.appendPosition = data.saPosition;
        record.fileId1 = data.saFileId1;
        record.fileId2 = data.saFileId2;
    }
    GradeRecord(d, record, true);
    return true;
}

void WriteFailureRecord(DmDecoder& d, int status, bool located) {
    // The table is not counted here; ReportBestFailure sets recordCount and info.count afterwards.
    DmResult& record = d.current->results[0];
    ResetRecord(d, record);
    record.decodeStatus = status;
    if (!located) return;
    WriteLocation(d, record);
    // Grading is done a second time, now that the location fields are filled; ResetRecord graded
    // an empty record.
    GradeRecord(d, record, false);
}

}  // namespace symdec::dm
