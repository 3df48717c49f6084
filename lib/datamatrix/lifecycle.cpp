/*
 * Creates and destroys the decoder and its option sets, and tracks allocation failures.
 * ConnectDecoder sizes every working buffer from the largest image the decoder will take.
 * CreateOptionSet adds per-set result, text and half-resolution buffers and registers the set with
 * its decoder, whose registry grows by doubling. One module-wide flag records failed allocations:
 * each connect or create call clears it first, any buffer allocation may set it, and the flag
 * decides success at the end. Disconnecting deletes every still-registered option set before the
 * decoder.
 */
#include "datamatrix/lifecycle.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "datamatrix/candidate_regions.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/result_writer.h"

namespace symdec::dm {
namespace {

bool g_allocationFailed = false;

constexpr int kMaxSymbolsLimit = 400;
constexpr int kTextBufferSymbols = 10;
constexpr int kPass2Block = 12;

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }
// Clamp forces a value into range, while OrDefault replaces an out-of-range value with the
// fallback.
int OrDefault(int value, int low, int high, int fallback) { return value < low || value > high ? fallback : value; }

bool AllocateDecoderBuffers(DmDecoder& d) {
    const size_t height = static_cast<size_t>(d.maxHeight);
    const size_t width = static_cast<size_t>(d.maxWidth);
    size_t pixels = 0;
    // A product above PTRDIFF_MAX is reported like a failed allocation.
    if (!CheckedProduct(height, width, &pixels)) {
        ReportAllocationFailure();
        return false;
    }
    // The results of Allocate are not checked one by one. Each failure sets the flag that the last
    // line returns.
    d.image.pixels.Allocate(pixels);
    d.image.rows.Allocate(height);
    d.image.stride = d.maxWidth;
    d.filterScratch.Allocate((height / 8 + 1) * (width / 8 + 1));
    d.rowScratch.Allocate(2 * width);
    d.rowBytes.Allocate(width);

    // One entry per whole 12 x 12 block: 480 x 640 gives 40 x 53 = 2120 entries.
    const size_t blocks = (height / kPass2Block) * (width / kPass2Block);
    d.blocks.range.Allocate(blocks);
    d.blocks.mean.Allocate(blocks);
    d.blocks.marked.Allocate(blocks);
    d.blocks.queue.Allocate(blocks);

    // A third of each side plus 23, rounded down to a multiple of 8: a height of 480 gives (160 +
    // 23) / 8 * 8 = 176 rows.
    d.gridRows = (d.maxHeight / 3 + 23) / 8 * 8;
    d.gridColumns = (d.maxWidth / 3 + 23) / 8 * 8;
    const size_t cells = static_cast<size_t>(d.gridRows) * static_cast<size_t>(d.gridColumns);
    d.grid.Allocate(cells);
    d.regionQueue.Allocate(std::min(cells, static_cast<size_t>(kMaxRegionCells)));
    d.cellTileColumns.Allocate(2 * static_cast<size_t>(d.gridColumns));
    d.registry.Allocate(kOptionSetsBeforeGrowth);
    return !AllocationFailed();
}

bool Register(DmDecoder& d, DmOptionSet* set) {
    // A full registry doubles. If growing fails, the set is not registered and the flag is set.
    if (d.registered == d.registry.size() && !d.registry.Grow(2 * d.registry.size())) return false;
    d.registry[d.registered++] = set;
    return true;
}

void Unregister(DmDecoder& d, const DmOptionSet* set) {
    for (size_t i = 0; i < d.registered; ++i) {
        if (d.registry[i] != set) continue;
        // Later entries shift down one place, keeping registration order. A set that is not
        // registered changes nothing.
        for (size_t j = i + 1; j < d.registered; ++j) d.registry[j - 1] = d.registry[j];
        --d.registered;
        return;
    }
}

}  // namespace

void ReportAllocationFailure() {
    g_allocationFailed = true;
    // Flushed so the message is written before control returns to the caller.
    std::fputs("FAILED ALLOC!\n", stdout);
    std::fflush(stdout);
}

void ClearAllocationFailure() { g_allocationFailed = false; }

bool AllocationFailed() { return g_allocationFailed; }

DmOptions SanitiseOptions(const DmOptions& o) {
    DmOptions s;
    // maxSymbols is clamped, so 0 becomes 1 and 1000 becomes 400. The other options fall back to a
    // default when out of range; for example, polarity 7 becomes 3.
    s.maxSymbols = Clamp(o.maxSymbols, 1, kMaxSymbolsLimit);
    s.polarity = OrDefault(o.polarity, 1, 3, 3);
    s.mirror = OrDefault(o.mirror, 1, 3, 1);
    s.searchLevel = OrDefault(o.searchLevel, 0, 6, 0);
    s.gradingMask = OrDefault(o.gradingMask, 0, 65535, 0);
    s.searchMethod = OrDefault(o.searchMethod, 0, 3, 0);
    s.reserved6 = o.reserved6 < 1 ? 0 : o.reserved6;
    // Negative values become 0, and large values are kept as given.
    s.prefilter = o.prefilter < 1 ? 0 : o.prefilter;  // above 6: no filter
    s.refineTwice = OrDefault(o.refineTwice, 0, 1, 0);
    return s;
}

DmDecoder* ConnectDecoder(int maxHeight, int maxWidth) {
    ClearAllocationFailure();
    DmDecoder* decoder = new (std::nothrow) DmDecoder;
    if (decoder == nullptr) {
        ReportAllocationFailure();
        return nullptr;
    }
    decoder->maxHeight = std::max(maxHeight, 0);
    decoder->maxWidth = std::max(maxWidth, 0);
    decoder->options = SanitiseOptions({1, 3, 1, 0, 0, 0, 0, 0, 0});
    if (!AllocateDecoderBuffers(*decoder)) {
        // The buffers already allocated are freed by their destructors along with the decoder.
        delete decoder;
        return nullptr;
    }
    return decoder;
}

void DisconnectDecoder(DmDecoder** handle) {
    if (handle == nullptr || *handle == nullptr) return;
    DmDecoder* decoder = *handle;
    // Each DeleteOptionSet call unregisters the last set and lowers `registered`, so the loop
    // ends. Taking the last entry leaves Unregister nothing to shift.
    while (decoder->registered > 0) {
        DmOptionSet* set = decoder->registry[decoder->registered - 1];
        DeleteOptionSet(&set);
    }
    delete decoder;
    *handle = nullptr;
}

DmOptionSet* CreateOptionSet(DmDecoder* decoder, const DmOptions& options, bool limitRegistry) {
    ClearAllocationFailure();
    if (decoder == nullptr) return nullptr;
    // With the limit set, a decoder that already holds the initial registry's number of sets gets
    // no more, so its registry never has to grow.
    if (limitRegistry && decoder->registered >= kOptionSetsBeforeGrowth) return nullptr;
    DmOptionSet* set = new (std::nothrow) DmOptionSet;
    if (set == nullptr) {
        ReportAllocationFailure();
        return nullptr;
    }
    set->decoder = decoder;
    set->options = SanitiseOptions(options);
    set->info = {0, 1, 0};

    const size_t maxSymbols = static_cast<size_t>(set->options.maxSymbols);
    // Text room for at most 10 symbols, however many results are kept.
    set->text.Allocate(std::min<size_t>(maxSymbols, kTextBufferSymbols) * kSymbolTextCapacity);
    set->results.Allocate(maxSymbols);
    if (set->options.searchMethod == 1 || set->options.searchMethod == 3) {
        size_t pixels = 0;
        if (CheckedProduct(static_cast<size_t>(decoder->maxHeight), static_cast<size_t>(decoder->maxWidth), &pixels)) {
            // Search methods 1 and 3 run the half-resolution search. A quarter of the full pixel
            // count covers its (H/2 - 1) x (W/2 - 1) means.
            set->halfImage.Allocate(pixels / 4);
        } else {
            ReportAllocationFailure();
        }
    }
    // Any failed allocation above, or a failed registry growth, leads to deleting the set while it
    // is unregistered.
    if (AllocationFailed() || !Register(*decoder, set)) {
        delete set;
        return nullptr;
    }
    // Records are reset only once the set is kept.
    for (size_t i = 0; i < maxSymbols; ++i) ResetRecord(*decoder, set->results[i]);
    return set;
}

void DeleteOptionSet(DmOptionSet** handle) {
    if (handle == nullptr || *handle == nullptr) return;
    DmOptionSet* set = *handle;
    DmDecoder* decoder = set->decoder;
    Unregister(*decoder, set);
    // Clearing this stops the decoder from pointing at the freed set.
    if (decoder->current == set) decoder->current = nullptr;
    delete set;
    *handle = nullptr;
}

}  // namespace symdec::dm
