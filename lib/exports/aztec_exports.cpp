// Exported C functions of the Aztec family.
#include "aztec/decode.h"
#include "aztec/option_set.h"
#include "symdec64.h"

using namespace symdec::aztec;

extern "C" {

SYMDEC64_API AzDecoder* Connect_AZ_Decoder(int maxHeight, int maxWidth) { return ConnectDecoder(maxHeight, maxWidth); }

SYMDEC64_API AzOptionSet* Create_AZ_Options(AzDecoder* decoder, const AzOptions* options) {
    return CreateOptionSet(decoder, options);
}

SYMDEC64_API int Decode_AZ_Bits(AzOptionSet* set, int height, int width, unsigned char** rows) {
    // Any handle that IsOptionSet rejects gets -200 and DecodeImage is not called; otherwise the
    // set is passed to DecodeImage by reference.
    if (!IsOptionSet(set)) return -200;
    return DecodeImage(*set, height, width, rows);
}

SYMDEC64_API int* Get_AZ_ImageInfo(AzOptionSet* set) {
    // Returns the address of the set's info.count field, or null for a handle that IsOptionSet
    // rejects.
    return IsOptionSet(set) ? &set->info.count : nullptr;
}

SYMDEC64_API AzResult* Get_AZ_Info(AzOptionSet* set, int index) {
    // Only indices 0 and 1 are accepted, and both return the same single result record. A nonzero
    // info.status gives null, so a result is handed out only after a status of 0.
    if (!IsOptionSet(set) || set->info.status != 0 || index < 0 || index > 1) return nullptr;
    return &set->result;
}

// Takes the address of the caller's handle variable rather than the handle itself.
SYMDEC64_API void Delete_AZ_Options(AzOptionSet** handle) { DeleteOptionSet(handle); }

SYMDEC64_API void Disconnect_AZ_Decoder(AzDecoder** handle) { DisconnectDecoder(handle); }

}  // extern "C"
