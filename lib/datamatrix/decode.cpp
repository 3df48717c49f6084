/*
 * Runs one decode of an image with an option set. It resets the per-decode counters and record 0,
 * checks the image and prepares it. It then runs the searches chosen by searchMethod: full
 * resolution, half resolution, or full resolution followed by half resolution when the full search
 * left set->info.notDecoded non-zero.
 */
#include "datamatrix/decode.h"

#include "datamatrix/candidate_search.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/half_resolution_search.h"
#include "datamatrix/image_preparation.h"
#include "datamatrix/pass2_image.h"
#include "datamatrix/prefilters.h"
#include "datamatrix/result_writer.h"
#include "datamatrix/tile_binarisation.h"

namespace symdec::dm {
namespace {

constexpr int kHalfResolutionOnly = 1;
constexpr int kOutlierFilter = 2;
constexpr int kFullThenHalf = 3;
constexpr int kSecondPassLevel = 5;

bool ValidImage(const DmDecoder& d, int height, int width, unsigned char** rows) {
    if (height <= 0 || width <= 0 || rows == nullptr) return false;
    if (height > d.maxHeight || width > d.maxWidth) return false;
    for (int r = 0; r < height; ++r) {
        if (rows[r] == nullptr) return false;
    }
    return true;
}

// Pass 1, and pass 2 on the background-flattened image when pass 1 found
// nothing at search levels 5 and 6.
int FullResolutionSearch(DmDecoder& d) {
    DmOptionSet& set = *d.current;
    if (d.options.searchMethod == kOutlierFilter) FilterOutliers(d.image);
    BinariseTiles(d);
    int records = SearchPass(d, 1);
    // Pass 2 runs only when pass 1 did not return a negative count, left notDecoded set, and the
    // search level is at least 5.
    if (records >= 0 && set.info.notDecoded != 0 && d.options.searchLevel >= kSecondPassLevel) {
        // Pass 2 works on the caller's unfiltered image, flattened.
        RestoreCallerImage(d, d.caller.height, d.caller.width);
        if (BuildPass2Image(d)) records = SearchPass(d, 2);
    }
    return records;
}

}  // namespace

int DecodeImage(DmOptionSet* set, int height, int width, unsigned char** rows) {
    if (set == nullptr) return -1;
    DmDecoder& d = *set->decoder;
    // Info is reset before validation, so a refused image still reports the reset values.
    set->info = {0, 1, 0};
    d.options = set->options;
    d.current = set;
    d.recordCount = 0;
    d.textUsed = 0;
    d.status = 0;
    ResetRecord(d, set->results[0]);
    if (!ValidImage(d, height, width, rows)) return 0;

    d.caller = {height, width, rows};
    if (!PrepareImage(d)) return 0;
    StartSearch(d);

    int records = 0;
    const int method = d.options.searchMethod;
    if (method != kHalfResolutionOnly) records = FullResolutionSearch(d);
    if (method == kHalfResolutionOnly || (method == kFullThenHalf && set->info.notDecoded != 0)) {
        // Each search replaces records rather than adding to it, so the result is the count of the
        // last search run.
        records = HalfResolutionSearch(d, 1);
        if (set->info.notDecoded != 0 && d.options.searchLevel >= kSecondPassLevel) {
            records = HalfResolutionSearch(d, 2);
        }
    }
    return records;
}

}  // namespace symdec::dm
