// Decoding test images through the linear family's C interface.
#pragma once

#include <symdec64.h>

#include <string>
#include <vector>

#include "support/image.h"

namespace lineartest {

struct Read {
    std::string identifier;  // "]C1", ...
    std::string text;
    int status = 0;
    int symbology = 0;
    LinearResult record{};
};

// Owns a context for the duration of a test.
class Decoder {
public:
    Decoder() : handle_(Connect_L_Decoder(0, 0)) {}
    ~Decoder() { Disconnect_L_Decoder(handle_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    LinearOptionSet* Handle() const { return handle_; }

    // An option set with the defaults changed by `edit`.
    template <class Edit>
    LinearOptionSet* Options(Edit edit) {
        LinearOptions o = Defaults();
        edit(o);
        return Create_L_Options(handle_, &o);
    }

    static LinearOptions Defaults();

    // Decodes `image` with `set` (the default set when null) and collects
    // every result.
    std::vector<Read> Decode(symtest::Image& image, LinearOptionSet* set = nullptr);

private:
    LinearOptionSet* handle_;
};

}  // namespace lineartest
