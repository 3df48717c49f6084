// Exported C functions of the QR Code and Micro QR family.
#include "qr/decoder.h"
#include "symdec64.h"

extern "C" {

SYMDEC64_API QrDecoder* Connect_QR_Decoder(int maxRows, int maxColumns) {
    return symdec::qr::Connect(maxRows, maxColumns);
}

SYMDEC64_API QrOptionSet* Create_QR_Options(QrDecoder* decoder, const QrOptions* options) {
    // A null options pointer gives null without calling CreateOptions. Otherwise the pointed-to
    // options are passed on.
    return options != nullptr ? symdec::qr::CreateOptions(decoder, *options) : nullptr;
}

SYMDEC64_API QrOptionSet* Create_QR_OptionsP(QrDecoder* decoder, int maxSymbols, int polarity, int mirror,
                                             int reserved3, int qualityGrading, int reserved5, int timeLimitMs,
                                             int preprocess, int symbolKinds, int relaxedGeometry) {
    // Builds QrOptions from the ten separate arguments in declaration order, storing reserved3 and
    // reserved5 as given. Unlike the Data Matrix pair, both entry points call CreateOptions the
    // same way, with no flag telling them apart.
    const QrOptions options{maxSymbols, polarity, mirror,     reserved3,   qualityGrading,
                            reserved5,  timeLimitMs, preprocess, symbolKinds, relaxedGeometry};
    return symdec::qr::CreateOptions(decoder, options);
}

SYMDEC64_API int DecodeQR_Bits(QrOptionSet* set, int rows, int columns, unsigned char** rowPointers) {
    // Any exception thrown inside Decode is caught here and reported as 0, so none leaves this C
    // entry point. A caller therefore cannot tell a thrown failure from a plain 0 result.
    try {
        return symdec::qr::Decode(set, rows, columns, rowPointers);
    } catch (...) {
        return 0;
    }
}

// Returns the address of the info block held inside the set, or null for a null set.
SYMDEC64_API QrImageInfo* GetQR_ImageInfo(QrOptionSet* set) { return set != nullptr ? &set->info : nullptr; }

SYMDEC64_API QrResult* GetQR_Info(QrOptionSet* set, int index) { return symdec::qr::ResultCopy(set, index); }

// Takes the set by value, so this call cannot clear the caller's pointer variable; the same holds
// for Disconnect_QR_Decoder.
SYMDEC64_API void Delete_QR_Options(QrOptionSet* set) { symdec::qr::DeleteOptions(set); }

SYMDEC64_API void Disconnect_QR_Decoder(QrDecoder* decoder) { symdec::qr::Disconnect(decoder); }

}  // extern "C"
