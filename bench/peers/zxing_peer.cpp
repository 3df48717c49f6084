// zxing-cpp with try-harder and try-rotate on and its formats restricted
// to the symbology under test.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <map>

#include "peers/peer.h"

namespace symbench {
namespace {

using ZXing::BarcodeFormat;

const std::map<std::string, BarcodeFormat>& Formats() {
    // Several keys share one format and are read the same way here. A key absent from this map is
    // unsupported, and Decode's at() throws for it.
    static const std::map<std::string, BarcodeFormat> formats = {
        {"code128", BarcodeFormat::Code128},      {"gs1-128", BarcodeFormat::Code128},
        {"code39", BarcodeFormat::Code39},        {"codabar", BarcodeFormat::Codabar},
        {"itf", BarcodeFormat::ITF},              {"itf14", BarcodeFormat::ITF},
        {"ean13", BarcodeFormat::EAN13},          {"upca", BarcodeFormat::UPCA},
        {"ean8", BarcodeFormat::EAN8},            {"upce", BarcodeFormat::UPCE},
        {"ean13-addon", BarcodeFormat::EAN13},    {"upce-addon", BarcodeFormat::UPCE},
        // Not "databar": Debian's zxing-cpp 1.4 aborts on an internal
        // assertion (Result.cpp, lineCount() == 1) on some omnidirectional
        // DataBar renders, which would end the whole benchmark run.
        {"code93", BarcodeFormat::Code93},        {"databar-expanded", BarcodeFormat::DataBarExpanded},
        {"datamatrix", BarcodeFormat::DataMatrix}, {"datamatrix-rect", BarcodeFormat::DataMatrix},
        {"qr", BarcodeFormat::QRCode},            {"microqr", BarcodeFormat::MicroQRCode},
        {"pdf417", BarcodeFormat::PDF417},        {"pdf417-compact", BarcodeFormat::PDF417},
        {"aztec-compact", BarcodeFormat::Aztec},  {"aztec", BarcodeFormat::Aztec},
    };
    return formats;
}

class ZxingPeer : public Peer {
public:
    std::string Name() const override { return "zxing-cpp"; }
    bool Supports(const std::string& key) const override { return Formats().count(key) != 0; }

    std::vector<std::string> Decode(symtest::Image& image, const std::string& key) override {
        ZXing::DecodeHints hints;
        // Try-harder and try-rotate spend more time to read harder or turned symbols; Codabar's
        // start and stop characters stay in the returned text.
        hints.setFormats(Formats().at(key)).setTryHarder(true).setTryRotate(true).setReturnCodabarStartEnd(true);
        // With Require, an EAN or UPC symbol is reported only when its add-on is read too, so a
        // bare main symbol counts as missed.
        if (key.ends_with("-addon")) hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
        // Lum is one byte of luminance per pixel; the view borrows the image's pixels without
        // copying and takes rows as packed, one after another.
        const ZXing::ImageView view(image.Pixels().data(), image.Width(), image.Height(), ZXing::ImageFormat::Lum);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        // ReadBarcode gives a single result, so at most one text comes back; an invalid result
        // counts as nothing read.
        if (!result.isValid()) return {};
        // The content bytes are returned rather than decoded text, so they are compared as
        // encoded.
        const ZXing::ByteArray& bytes = result.bytes();
        return {std::string(bytes.begin(), bytes.end())};
    }
};

}  // namespace

std::unique_ptr<Peer> MakeZxingPeer() { return std::make_unique<ZxingPeer>(); }

}  // namespace symbench
