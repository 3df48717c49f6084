/*
 * Creates and destroys the two handle kinds. A decoder holds only the maximum image size.
 * CreateOptionSet sizes every workspace buffer from that size and allocates through the caller's
 * reallocate. It writes the magic only after every allocation succeeds, so a partly built set is
 * freed and never returned. Both delete functions go through TakeHandle and clear the magic before
 * releasing memory.
 */
#include "aztec/option_set.h"

#include <cstring>
#include <new>

namespace symdec::aztec {
namespace {

template <class T>
bool Allocate(Reallocate reallocate, size_t count, T*& block) {
    // Rejects counts whose byte size would overflow size_t.
    if (count > static_cast<size_t>(-1) / sizeof(T)) return false;
    block = static_cast<T*>(reallocate(nullptr, count * sizeof(T)));
    return block != nullptr;
}

// Frees each workspace buffer; free ignores null, so a buffer whose allocation failed is skipped.
void FreeOptionSet(AzOptionSet* set) {
    Workspace& w = set->work;
    std::free(w.binary.data);
    std::free(w.depth.data);
    std::free(w.rowBuffer);
    std::free(w.depthScratch.runStarts);
    std::free(w.depthScratch.runDepths);
    std::free(w.depthScratch.rowDeepest);
    std::free(w.depthScratch.keptRuns);
    std::free(w.grey.thresholds.data);
    set->magic = 0;
    // Ends the object built by placement new in CreateOptionSet; free then releases the raw block,
    // which is why reallocate must return memory that free can release.
    set->~AzOptionSet();
    std::free(set);
}

// Both calling forms: the object itself (its first eight bytes are the
// magic) is tested first, so a handle passed directly is never read as a
// pointer; otherwise `handle` is the address of the caller's variable.
template <class Object>
Object* TakeHandle(Object** handle, uint64_t magic) {
    if (handle == nullptr) return nullptr;
    if (MagicAt(handle) == magic) return reinterpret_cast<Object*>(handle);
    Object* object = *handle;
    if (object == nullptr || MagicAt(object) != magic) return nullptr;
    *handle = nullptr;
    return object;
}

}  // namespace

uint64_t MagicAt(const void* p) {
    uint64_t magic;
    // memcpy reads the bytes without assuming their alignment or type.
    std::memcpy(&magic, p, sizeof magic);
    return magic;
}

bool IsOptionSet(const AzOptionSet* set) {
    return set != nullptr && MagicAt(set) == SYMDEC64_AZTEC_OPTIONS_MAGIC;
}

AzDecoder* ConnectDecoder(int maxHeight, int maxWidth) {
    if (maxHeight < 1 || maxWidth < 1) return nullptr;
    auto* decoder = static_cast<AzDecoder*>(std::malloc(sizeof(AzDecoder)));
    if (decoder == nullptr) return nullptr;
    *decoder = {SYMDEC64_AZTEC_DECODER_MAGIC, maxHeight, maxWidth};
    return decoder;
}

AzOptionSet* CreateOptionSet(const AzDecoder* decoder, const AzOptions* options, Reallocate reallocate) {
    if (decoder == nullptr || MagicAt(decoder) != SYMDEC64_AZTEC_DECODER_MAGIC) return nullptr;
    if (decoder->maxHeight < 1 || decoder->maxWidth < 1) return nullptr;
    const size_t height = static_cast<size_t>(decoder->maxHeight);
    const size_t width = static_cast<size_t>(decoder->maxWidth);
    // height is at least 1, so the division is defined; this rejects a plane larger than size_t
    // can count.
    if (width > static_cast<size_t>(-1) / height) return nullptr;
    const size_t planeBytes = height * width;

    void* memory = reallocate(nullptr, sizeof(AzOptionSet));
    if (memory == nullptr) return nullptr;
    auto* set = new (memory) AzOptionSet(reallocate);
    set->maxHeight = decoder->maxHeight;
    set->maxWidth = decoder->maxWidth;
    // Without options, the set keeps its value-initialised defaults.
    if (options != nullptr) set->options = *options;
    Workspace& w = set->work;
    DepthScratch& d = w.depthScratch;
    // Stops at the first failed allocation. For a 640-pixel width, rowBuffer gets 2560 bytes and
    // runStarts gets 1282 entries.
    if (!Allocate(reallocate, planeBytes, w.binary.data) || !Allocate(reallocate, planeBytes, w.depth.data) ||
        !Allocate(reallocate, 4 * width, w.rowBuffer) || !Allocate(reallocate, 2 * (width + 1), d.runStarts) ||
        !Allocate(reallocate, 2 * width, d.runDepths) || !Allocate(reallocate, height, d.rowDeepest) ||
        !Allocate(reallocate, height, d.keptRuns) ||
        !Allocate(reallocate, TileThresholds::Count(decoder->maxHeight, decoder->maxWidth), w.grey.thresholds.data)) {
        FreeOptionSet(set);
        return nullptr;
    }
    set->magic = SYMDEC64_AZTEC_OPTIONS_MAGIC;
    return set;
}

void DeleteOptionSet(AzOptionSet** handle) {
    if (AzOptionSet* set = TakeHandle(handle, SYMDEC64_AZTEC_OPTIONS_MAGIC)) FreeOptionSet(set);
}

void DisconnectDecoder(AzDecoder** handle) {
    if (AzDecoder* decoder = TakeHandle(handle, SYMDEC64_AZTEC_DECODER_MAGIC)) {
        decoder->magic = 0;
        std::free(decoder);
    }
}

}  // namespace symdec::aztec
