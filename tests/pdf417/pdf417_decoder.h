// A PDF417 decoder through the exported C functions, for end-to-end tests.
#pragma once

#include <string>
#include <vector>

#include "support/image.h"
#include "symdec64.h"

namespace pdf417test {

class Decoder {
public:
    // An option set with `options` (or the connect handle's defaults) on a
    // decoder for images up to maxRows x maxColumns.
    explicit Decoder(int maxRows = 1000, int maxColumns = 1000, const Pdf417Options* options = nullptr) {
        handle_ = Connect_PDF417_Decoder(maxRows, maxColumns);
        set_ = options ? Create_PDF417_Options(handle_, options) : handle_;
    }
    ~Decoder() {
        if (set_ != handle_) Delete_PDF417_Options(&set_);
        Disconnect_PDF417_Decoder(&handle_);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    Pdf417OptionSet* set() const { return set_; }
    Pdf417OptionSet* handle() const { return handle_; }

    int Decode(symtest::Image& image) { return DecodePDF417_Bits(set_, image.Height(), image.Width(), image.Rows()); }
    const Pdf417ResultView* Result(int index = 0) const { return GetPDF417_Info(set_, index); }
    const Pdf417ImageInfo* Info() const { return GetPDF417_ImageInfo(set_); }
    std::string Text(int index = 0) const {
        const Pdf417ResultView* view = Result(index);
        return view && view->text ? std::string(view->text, static_cast<size_t>(view->length)) : std::string();
    }

private:
    Pdf417OptionSet* handle_ = nullptr;
    Pdf417OptionSet* set_ = nullptr;
};

}  // namespace pdf417test
