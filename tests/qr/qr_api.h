// The QR Code decoder through its exported C functions, for end-to-end
// tests on rendered images.
#pragma once

#include <string>
#include <vector>

#include "support/image.h"
#include "support/renderer.h"
#include "symdec64.h"

namespace qrtest {

// The demonstration program's record: one symbol, both polarities, both
// mirror states, grading on, QR Code and Micro QR.
inline constexpr QrOptions kDemonstrationOptions{1, 3, 3, 0, 1, 0, 0, 0, 2, 0};

struct Decoded {
    int returned = 0;
    QrImageInfo info{};
    std::vector<QrResult> results;   // the copies GetQR_Info hands out
    std::vector<std::u16string> texts;
};

// One context and one option set, freed on destruction.
class QrApi {
public:
    QrApi(int maxRows, int maxColumns, const QrOptions& options);
    ~QrApi();
    QrApi(const QrApi&) = delete;
    QrApi& operator=(const QrApi&) = delete;

    // Decodes the image in place (the decoder may change its pixels).
    Decoded Decode(symtest::Image& image);
    QrOptionSet* set() const { return set_; }

private:
    QrDecoder* decoder_;
    QrOptionSet* set_;
};

// Decodes a copy of the image with a context of the image's size. The
// results' text pointers are gone with the context: use `texts`.
Decoded DecodeImage(const symtest::Image& image, const QrOptions& options = kDemonstrationOptions);

// The text a result should carry for byte or ASCII data.
std::u16string Units(const std::string& bytes);

// Encodes a QR Code (or Micro QR) symbol with libzint.
symtest::EncodedSymbol QrSymbol(const std::string& data, int version = 0, int level = -1, bool micro = false);

}  // namespace qrtest
