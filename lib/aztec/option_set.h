// The Aztec decoder handle and option set. A decoder only records the
// largest image size; every option set is a complete decoder with its own
// working store, so option sets never share anything.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "aztec/binarisation.h"
#include "aztec/bit_reader.h"
#include "aztec/bullseye_candidates.h"
#include "aztec/bullseye_rings.h"
#include "aztec/codewords.h"
#include "aztec/image_plane.h"
#include "aztec/module_sampling.h"
#include "aztec/text_buffer.h"
#include "common/reed_solomon.h"
#include "symdec64.h"

struct AzDecoder {
    uint64_t magic;
    int32_t maxHeight;
    int32_t maxWidth;
};
static_assert(sizeof(AzDecoder) == 16, "AzDecoder is the magic and two sizes");

namespace symdec::aztec {

// Everything one decode works in, sized for the decoder's largest image.
struct Workspace {
    // The caller's rows (during a decode) and the per-tile thresholds.
    GreyImage grey;
    // Planes of maxHeight x maxWidth bytes: the thresholded image and the
    // nesting depths (which also carry the region marks of the candidate
    // search).
    Plane binary;
    Plane depth;
    uint8_t* rowBuffer = nullptr;  // 4 x maxWidth bytes for the binarisation
    DepthScratch depthScratch;
    PendingPixels pending;
    CandidateList candidates;
    RayTable rays;
    RingSet rings;
    SamplingTable sampling;
    CodewordBlock codewords;
    RsWorkspace rs;
    AztecBitReader reader;
};

}  // namespace symdec::aztec

struct AzOptionSet {
    explicit AzOptionSet(symdec::aztec::Reallocate allocator) : reallocate(allocator), text(allocator) {}

    uint64_t magic = 0;
    AzImageInfo info{0, -1};
    AzResult result{};
    int32_t maxHeight = 0;
    int32_t maxWidth = 0;
    AzOptions options{};
    symdec::aztec::Reallocate reallocate;
    symdec::aztec::TextBuffer text;
    symdec::aztec::Workspace work;
};

namespace symdec::aztec {

// Reads the first eight bytes at `p` (which must be readable) as a magic.
uint64_t MagicAt(const void* p);

AzDecoder* ConnectDecoder(int maxHeight, int maxWidth);
// The option set for the decoder's sizes, or null when the decoder is
// invalid, a size overflows or an allocation fails (nothing is left
// allocated). `reallocate` serves every allocation of the set and must hand
// out blocks that free() releases.
AzOptionSet* CreateOptionSet(const AzDecoder* decoder, const AzOptions* options, Reallocate reallocate = std::realloc);
// Accept the handle itself or the address of a variable holding it (set to
// null); anything else is ignored.
void DeleteOptionSet(AzOptionSet** handle);
void DisconnectDecoder(AzDecoder** handle);

bool IsOptionSet(const AzOptionSet* set);

}  // namespace symdec::aztec
