/*
 * Wraps the QR decoder's C interface for tests. A QrApi owns a connected decoder and one option
 * set, and Decode copies out the image info, each result and its text. The copies are made before
 * the destructor disconnects the decoder.
 */
#include "qr/qr_api.h"

#include <zint.h>

namespace qrtest {

// Create_QR_Options uses decoder_, so this relies on decoder_ being declared, and thus
// initialized, before set_.
QrApi::QrApi(int maxRows, int maxColumns, const QrOptions& options)
    : decoder_(Connect_QR_Decoder(maxRows, maxColumns)), set_(Create_QR_Options(decoder_, &options)) {}

QrApi::~QrApi() { Disconnect_QR_Decoder(decoder_); }

Decoded QrApi::Decode(symtest::Image& image) {
    Decoded d;
    d.returned = DecodeQR_Bits(set_, image.Height(), image.Width(), image.Rows());
    d.info = *GetQR_ImageInfo(set_);
    for (int i = 0; i < d.info.count; ++i) {
        const QrResult* r = GetQR_Info(set_, i);
        d.results.push_back(*r);
        d.texts.emplace_back(r->text, r->text + r->length);
    }
    return d;
}

Decoded DecodeImage(const symtest::Image& image, const QrOptions& options) {
    // Decode takes a non-const image, so the const image is copied first.
    symtest::Image copy = image;
    QrApi api(copy.Height(), copy.Width(), options);
    return api.Decode(copy);
}

std::u16string Units(const std::string& bytes) {
    std::u16string units;
    for (unsigned char c : bytes) units.push_back(c);
    return units;
}

symtest::EncodedSymbol QrSymbol(const std::string& data, int version, int level, bool micro) {
    return symtest::Encode({.symbology = micro ? BARCODE_MICROQR : BARCODE_QRCODE, .data = data, .option1 = level, .option2 = version});
}

}  // namespace qrtest
