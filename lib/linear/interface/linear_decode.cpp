// Decode_L_Bits and the result records read after it.
#include <algorithm>
#include <cstring>

#include "linear/interface/linear_context.h"
#include "linear/scan/grading.h"
#include "linear/scan/strategy.h"
#include "linear/scan/symbol_geometry.h"

namespace symdec::linear {
namespace {

// Every public entry point checks this first. newOptionSet stamps kHandleMagic and binds the
// context, and freeOptionSet clears the stamp before deleting.
bool valid(const LinearOptionSet* handle) {
    return handle != nullptr && handle->magic == kHandleMagic && handle->state != nullptr;
}

// Only the row pointers can be checked here. Each row must still hold at least width bytes,
// because every later stage indexes rows[y][x] for x below width.
bool validImage(int height, int width, unsigned char* const* rows) {
    if (rows == nullptr || height < 1 || width < 1 || height > kMaxImageSide ||
        width > kMaxImageSide)
        return false;
    for (int y = 0; y < height; ++y)
        if (rows[y] == nullptr) return false;
    return true;
}

// Light bars on a dark ground become dark bars on a light ground.
void invertImage(unsigned char** rows, int height, int width) {
    // The caller's image is changed in place and stays inverted after decodeImage returns; for
    // example a pixel of 0x20 becomes 0xDF.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rows[y][x] = static_cast<unsigned char>(~rows[y][x]);
}

// Clears everything a previous image left behind, so resultAt and imageInfo never report stale
// results. The status matches the one set for a rejected image.
void resetDecode(LinearDecoderState& s) {
    s.resultCount = 0;
    s.imageStatus = 1;
    s.wrongBoxCount = 0;
    s.edges.count = 0;
    s.edges.strongCount = 0;
    s.edges.weakCount = 0;
    s.gatheredColumn = -1;
    clearCoverage(s);
    std::memset(s.sharedArea, 0, sizeof s.sharedArea);
}

// Wraps rather than saturates: 70000 becomes 4464 and 65535 becomes -1.
int16_t low16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

void copyGrading(const ResultRecord& r, LinearGrading& out) {
    // The nine reported grades skip the record's second constant slot.
    static constexpr int kReported[9] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
    // The caller must ensure reportedRead lies in 0..kReadSlots-1; resultAt checks this before
    // calling.
    const ReadSlot& read = r.reads[r.reportedRead];
    for (int k = 0; k < 9; ++k) {
        out.profile[k] = read.measurement[k];
        out.grades[k] = read.grades[kReported[k]];
        out.averageGrades[k] = r.averageGrades[kReported[k]];
    }
}

}  // namespace

// Returns -1 for an unusable handle and 0 for a rejected image or when no strategy succeeds. A
// rejected image still resets the count, so imageInfo then reports no results. Options are rebuilt
// on every call from the stored set, the addition option and this image's size, so the region of
// interest always fits the current image.
int decodeImage(LinearOptionSet* handle, int height, int width, unsigned char** rows) {
    if (!valid(handle)) return -1;
    LinearDecoderState& s = handle->state->state;
    if (!validImage(height, width, rows)) {
        s.resultCount = 0;
        s.imageStatus = 1;
        return 0;
    }
    handle->rows = rows;
    handle->height = height;
    handle->width = width;
    // effectiveOptions takes the stored options by reference and may rewrite their symbology
    // field.
    s.options = effectiveOptions(handle->options, handle->additionOption, width, height);
    s.rows = rows;
    s.width = width;
    s.height = height;
    resetDecode(s);
    // Inversion happens only for a four-state-only search with polarity 2. The default polarity 3
    // is mapped to 1, so it never triggers inversion.
    if (s.options.singleSymbology == kFourState && s.options.fourStatePolarity == 2)
        invertImage(rows, height, width);
    return selectStrategy(s) ? 1 : 0;
}

LinearImageInfo* imageInfo(LinearOptionSet* handle) {
    if (!valid(handle)) return nullptr;
    const LinearDecoderState& s = handle->state->state;
    // The snapshot lives in the handle, and the returned pointer reads the values as of this call.
    handle->imageInfo = {s.resultCount, s.imageStatus, 0};
    return &handle->imageInfo;
}

LinearResult* resultAt(LinearOptionSet* handle, int index) {
    if (!valid(handle)) return nullptr;
    LinearDecoderState& s = handle->state->state;
    // Only indices below the count of the last decode are served; anything else gives null.
    if (index < 0 || index >= s.resultCount) return nullptr;
    ResultRecord& r = s.results[index];
    LinearResult& out = handle->results[index];
    out = LinearResult{};
    out.status = static_cast<int16_t>(r.status);
    for (int k = 0; k < 4; ++k) {
        out.corners[2 * k] = low16(r.corners.corner[k].y);
        out.corners[2 * k + 1] = low16(r.corners.corner[k].x);
    }
    out.symbology = static_cast<int16_t>(r.symbology);
    out.selectedRead = static_cast<uint8_t>(r.reportedRead);
    out.length = static_cast<uint8_t>(r.length);
    // The terminator is written into the record itself, after the three leading bytes that precede
    // the decoded text. The clamp keeps a negative or oversized length inside the buffer; for
    // example, length 12 writes at text[15].
    r.text[3 + std::clamp(r.length, 0, kMaxDecodedLength)] = '\0';
    // These pointers lead into the decoder state and the records, not copies, so the next
    // decodeImage on this context overwrites what they show.
    out.data = r.text + 3;
    for (int k = 0; k < kReadSlots; ++k) {
        const ReadSlot& read = r.reads[k];
        ScanLineRead& line = out.reads[k];
        line.startX = low16(read.start.x);
        line.startY = low16(read.start.y);
        line.endX = low16(read.end.x);
        line.endY = low16(read.end.y);
        line.selected = k == r.reportedRead ? 1 : 0;
        line.quietZone = read.quietZone;
        line.checkOk = read.checkOk;
        line.length = static_cast<uint8_t>(read.length);
        line.data = r.reads[k].data;
    }
    // Grades are copied only for graded results with a usable reported read; otherwise the grading
    // block stays zeroed from the reset above.
    if (r.graded && r.reportedRead >= 0 && r.reportedRead < kReadSlots) copyGrading(r, out.grading);
    out.sharedArea = s.sharedArea;
    return &out;
}

}  // namespace symdec::linear
