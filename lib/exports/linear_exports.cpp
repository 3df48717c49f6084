// Exported C functions of the linear family.
#include <symdec64.h>

#include "linear/interface/linear_context.h"

namespace linear = symdec::linear;

extern "C" {

// Both size arguments are ignored, and the handle returned is an option set rather than a separate
// decoder type.
SYMDEC64_API LinearOptionSet* Connect_L_Decoder(int, int) { return linear::connectDecoder(); }

SYMDEC64_API LinearOptionSet* Create_L_Options(LinearOptionSet* handle, const LinearOptions* options) {
    return linear::createOptions(handle, options);
}

SYMDEC64_API int Set_L_Addition_Option(LinearOptionSet* handle, int key, int value) {
    return linear::setAdditionOption(handle, key, value);
}

SYMDEC64_API int Decode_L_Bits(LinearOptionSet* handle, int height, int width, unsigned char** rows) {
    return linear::decodeImage(handle, height, width, rows);
}

SYMDEC64_API LinearImageInfo* GetL_ImageInfo(LinearOptionSet* handle) {
    return linear::imageInfo(handle);
}

SYMDEC64_API LinearResult* GetL_Info(LinearOptionSet* handle, int index) {
    return linear::resultAt(handle, index);
}

// The handle is passed by value, unlike the Aztec and Data Matrix deletes, so this call cannot
// clear the caller's variable.
SYMDEC64_API void Delete_L_Options(LinearOptionSet* handle) { linear::deleteOptions(handle); }

// Also takes an option set handle, the same type that Connect_L_Decoder returned.
SYMDEC64_API void Disconnect_L_Decoder(LinearOptionSet* handle) { linear::disconnectDecoder(handle); }

}  // extern "C"
