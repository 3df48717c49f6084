// The linear family's handles: option sets bound to a context that owns the
// working store. Every exported linear function goes through here.
#pragma once

#include <symdec64.h>

#include <cstdint>
#include <vector>

#include "linear/scan/linear_state.h"

namespace symdec::linear {

inline constexpr uint32_t kHandleMagic = SYMDEC64_LINEAR_HANDLE_MAGIC;

struct LinearContext {
    LinearDecoderState state;
    // Option sets of the context in creation order; Disconnect_L_Decoder
    // frees every one of them.
    std::vector<LinearOptionSet*> optionSets;
};

}  // namespace symdec::linear

// The handle callers hold (opaque to them).
struct LinearOptionSet {
    uint32_t magic;
    int32_t reserved;  // 0 at creation, not otherwise used
    symdec::linear::LinearContext* state;
    LinearOptions options;
    LinearImageInfo imageInfo;
    LinearResult* results;  // one record per possible result
    unsigned char** rows;   // arguments of the last decode
    int32_t height;
    int32_t width;
    int32_t additionOption;
};

namespace symdec::linear {

// The options a context's first option set starts with.
LinearOptions defaultOptions();

// Maps option field 1 to the symbology mask and single symbology; value 18
// rewrites the option set's fields 1 and 18 (the 69-bar four-state layout).
void mapSymbologySelection(LinearOptions& stored, EffectiveOptions& effective);

// The options of a decode: field 1 mapped, every other field clamped as
// documented, the region of interest ordered and clamped to the image.
EffectiveOptions effectiveOptions(LinearOptions& stored, int additionOption, int width, int height);

LinearOptionSet* connectDecoder();
LinearOptionSet* createOptions(LinearOptionSet* handle, const LinearOptions* options);
int setAdditionOption(LinearOptionSet* handle, int key, int value);
int decodeImage(LinearOptionSet* handle, int height, int width, unsigned char** rows);
LinearImageInfo* imageInfo(LinearOptionSet* handle);
LinearResult* resultAt(LinearOptionSet* handle, int index);
void deleteOptions(LinearOptionSet* handle);
void disconnectDecoder(LinearOptionSet* handle);

}  // namespace symdec::linear
