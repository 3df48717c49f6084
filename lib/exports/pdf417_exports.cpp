// Exported functions of the PDF417 family.
#include "pdf417/option_set.h"
#include "symdec64.h"

namespace pdf417 = symdec::pdf417;

extern "C" {

// Connect returns an option set handle, not a separate decoder object, and Create_PDF417_Options
// takes that same type as its first argument.
SYMDEC64_API Pdf417OptionSet* Connect_PDF417_Decoder(int maxRows, int maxColumns) {
    return pdf417::Connect(maxRows, maxColumns);
}

SYMDEC64_API Pdf417OptionSet* Create_PDF417_Options(Pdf417OptionSet* handle, const Pdf417Options* options) {
    return pdf417::CreateOptions(handle, options);
}

SYMDEC64_API int DecodePDF417_Bits(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers) {
    // Arguments go to Decode unchanged. On non-Windows builds, Decode_PDF417_Bits below is the
    // same function under a second name.
    return pdf417::Decode(set, rows, columns, rowPointers);
}

#ifndef _WIN32
// The second export name (on Windows the module definition file aliases it).
SYMDEC64_API int Decode_PDF417_Bits(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers)
    __attribute__((alias("DecodePDF417_Bits")));
#endif

SYMDEC64_API Pdf417ImageInfo* GetPDF417_ImageInfo(Pdf417OptionSet* set) { return pdf417::ImageInfo(set); }

SYMDEC64_API Pdf417ResultView* GetPDF417_Info(Pdf417OptionSet* set, int index) {
    return pdf417::ResultView(set, index);
}

// Takes the address of the caller's handle variable; Disconnect_PDF417_Decoder has the same
// signature on the same handle type.
SYMDEC64_API void Delete_PDF417_Options(Pdf417OptionSet** handleVariable) { pdf417::DeleteOptions(handleVariable); }

SYMDEC64_API void Disconnect_PDF417_Decoder(Pdf417OptionSet** handleVariable) { pdf417::Disconnect(handleVariable); }

}  // extern "C"
