// The PDF417 handle: an option set bound to a decoder state, holding the
// results of its last decode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pdf417/decoder_state.h"
#include "symdec64.h"

struct Pdf417OptionSet {
    uint32_t magic = SYMDEC64_PDF417_MAGIC;  // "417I"
    symdec::pdf417::DecoderState* state = nullptr;
    symdec::pdf417::ResultRecord* results = nullptr;
    int filled = 0;
    size_t capacity = 0;
    Pdf417ResultView failureView{};
    symdec::pdf417::DecoderOptions options;
    Pdf417ImageInfo info{};
    // The other option sets of the same state.
    Pdf417OptionSet* previous = nullptr;
    Pdf417OptionSet* next = nullptr;
};

namespace symdec::pdf417 {

Pdf417OptionSet* Connect(int maxRows, int maxColumns);
Pdf417OptionSet* CreateOptions(Pdf417OptionSet* handle, const Pdf417Options* options);
int Decode(Pdf417OptionSet* set, int rows, int columns, unsigned char** rowPointers);
Pdf417ImageInfo* ImageInfo(Pdf417OptionSet* set);
Pdf417ResultView* ResultView(Pdf417OptionSet* set, int index);
void DeleteOptions(Pdf417OptionSet** handleVariable);
void Disconnect(Pdf417OptionSet** handleVariable);

}  // namespace symdec::pdf417
