// ZBar with only the symbology under test enabled.
#include <zbar.h>

#include <map>

#include "peers/peer.h"

namespace symbench {
namespace {

using namespace zbar;

// The ZBar types to enable per symbology (UPC-A is read through EAN-13).
const std::map<std::string, std::vector<zbar_symbol_type_t>>& Types() {
    // Built once on first use. A key missing here makes Supports false, and Decode must only get
    // supported keys, since at() throws std::out_of_range for any other.
    static const std::map<std::string, std::vector<zbar_symbol_type_t>> types = {
        {"code128", {ZBAR_CODE128}},
        {"gs1-128", {ZBAR_CODE128}},
        {"code39", {ZBAR_CODE39}},
        {"codabar", {ZBAR_CODABAR}},
        {"itf", {ZBAR_I25}},
        {"itf14", {ZBAR_I25}},
        {"ean13", {ZBAR_EAN13}},
        {"upca", {ZBAR_EAN13, ZBAR_UPCA}},
        {"ean8", {ZBAR_EAN8}},
        {"upce", {ZBAR_UPCE}},
        {"ean13-addon", {ZBAR_EAN13, ZBAR_EAN2, ZBAR_EAN5}},
        {"upce-addon", {ZBAR_UPCE, ZBAR_EAN2, ZBAR_EAN5}},
        {"code93", {ZBAR_CODE93}},
        {"databar", {ZBAR_DATABAR}},
        {"databar-expanded", {ZBAR_DATABAR_EXP}},
        {"qr", {ZBAR_QRCODE}},
    };
    return types;
}

bool IsAddOn(zbar_symbol_type_t type) { return type == ZBAR_EAN2 || type == ZBAR_EAN5; }

class ZbarPeer : public Peer {
public:
    // One scanner is created per peer and reused by every Decode call, so each call first resets
    // which types it reads.
    ZbarPeer() : scanner_(zbar_image_scanner_create()) {}
    ~ZbarPeer() override { zbar_image_scanner_destroy(scanner_); }

    std::string Name() const override { return "ZBar"; }
    bool Supports(const std::string& key) const override { return Types().count(key) != 0; }

    std::vector<std::string> Decode(symtest::Image& image, const std::string& key) override {
        // Disabling every type first clears what an earlier call enabled on the shared scanner;
        // only the listed types are then switched back on.
        zbar_image_scanner_set_config(scanner_, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
        for (zbar_symbol_type_t type : Types().at(key)) zbar_image_scanner_set_config(scanner_, type, ZBAR_CFG_ENABLE, 1);

        zbar_image_t* zimage = zbar_image_create();
        // Y800 is 8-bit grey, one byte per pixel.
        zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
        zbar_image_set_size(zimage, static_cast<unsigned>(image.Width()), static_cast<unsigned>(image.Height()));
        // ZBar reads the image's pixel buffer in place and gets no cleanup handler, so the Image
        // must stay alive until zimage is destroyed below.
        zbar_image_set_data(zimage, image.Pixels().data(), image.Pixels().size(), nullptr);
        zbar_scan_image(scanner_, zimage);

        // Add-ons come back as symbols of their own; they are appended to the main symbol.
        std::vector<std::string> texts;
        // Only the last add-on found is kept; any earlier one is overwritten.
        std::string addOn;
        for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage); s; s = zbar_symbol_next(s)) {
            std::string text(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
            if (IsAddOn(zbar_symbol_get_type(s))) {
                addOn = text;
            } else {
                texts.push_back(std::move(text));
            }
        }
        // For add-on keys a main symbol without an add-on counts as nothing read, so all texts are
        // dropped; otherwise each main text gets the add-on appended, e.g. "5901234123457" and
        // "12" give "590123412345712".
        if (key.ends_with("-addon")) {
            if (addOn.empty()) texts.clear();
            for (std::string& text : texts) text += addOn;
        }
        // The symbols' data belongs to zimage, so it is destroyed only after all texts have been
        // copied out.
        zbar_image_destroy(zimage);
        return texts;
    }

private:
    zbar_image_scanner_t* scanner_;
};

}  // namespace

std::unique_ptr<Peer> MakeZbarPeer() { return std::make_unique<ZbarPeer>(); }

}  // namespace symbench
