// Exported C functions of the Data Matrix family.
#include "datamatrix/decode.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/lifecycle.h"
#include "symdec64.h"

extern "C" {

SYMDEC64_API DmDecoder* Connect_DM_Decoder(int maxHeight, int maxWidth) {
    return symdec::dm::ConnectDecoder(maxHeight, maxWidth);
}

SYMDEC64_API DmOptionSet* Create_DM_Options(DmDecoder* decoder, const DmOptions* options) {
    // A null options pointer gives null without calling CreateOptionSet. Otherwise the pointed-to
    // options are passed on with false as the third argument.
    if (options == nullptr) return nullptr;
    return symdec::dm::CreateOptionSet(decoder, *options, false);
}

SYMDEC64_API DmOptionSet* Create_DM_OptionsP(DmDecoder* decoder, int maxSymbols, int polarity, int mirror,
                                             int searchLevel, int gradingMask, int searchMethod, int reserved6,
                                             int prefilter, int refineTwice) {
    // Builds the same DmOptions from the nine separate arguments, in field order, with reserved6
    // stored as given. It then passes true where Create_DM_Options passes false.
    const DmOptions options{maxSymbols, polarity,  mirror,    searchLevel, gradingMask,
                            searchMethod, reserved6, prefilter, refineTwice};
    return symdec::dm::CreateOptionSet(decoder, options, true);
}

SYMDEC64_API int DecodeDM_Bits(DmOptionSet* set, int height, int width, unsigned char** rows) {
    // The set pointer reaches DecodeImage exactly as given; this function itself makes no check on
    // it.
    return symdec::dm::DecodeImage(set, height, width, rows);
}

SYMDEC64_API int* GetDM_ImageInfo(DmOptionSet* set) {
    // Returns the address of info.count, or null for a null set.
    return set == nullptr ? nullptr : &set->info.count;
}

SYMDEC64_API DmResult* GetDM_Info(DmOptionSet* set, int index) {
    if (set == nullptr) return nullptr;
    // Every index below 1, including negatives, maps to the first record. Index k from 1 up to
    // info.count - 1 gives results[k]. For example, with a count of 3, indices -5 and 0 give
    // results[0], 2 gives results[2], and 3 gives null.
    if (index < 1) return &set->results[0];
    if (index >= set->info.count) return nullptr;
    return &set->results[static_cast<size_t>(index)];
}

SYMDEC64_API void Delete_DM_Options(DmOptionSet** handle) { symdec::dm::DeleteOptionSet(handle); }

SYMDEC64_API void Disconnect_DM_Decoder(DmDecoder** handle) { symdec::dm::DisconnectDecoder(handle); }

}  // extern "C"
