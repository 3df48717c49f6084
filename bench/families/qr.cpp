// QR Code family: QR Code versions 1-40 and Micro QR M1-M4.
#include <zint.h>

#include <algorithm>

#include "families/family.h"
#include "families/generators.h"

#ifdef SYMBENCH_WITH_QR
#include "symdec64.h"
#endif

namespace symbench {
namespace {

using symtest::Random;
using symtest::SymbolSpec;

// Codewords of a QR Code version (data and error correction): the modules
// left after the function patterns, eight to a codeword.
int QrCodewords(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int alignment = version / 7 + 2;
        modules -= (25 * alignment - 10) * alignment - 55;
        if (version >= 7) modules -= 36;
    }
    return modules / 8;
}

// Versions spread over 1-40 (small ones more often, as in practice), an
// error-correction level, and text of up to roughly the byte capacity.
SymbolSpec QrSpec(Random& random) {
    static const double kDataShare[] = {0.8, 0.62, 0.45, 0.35};  // L, M, Q, H, approximately
    const int version = random.Chance(0.6) ? random.Int(1, 10) : random.Int(11, 40);
    const int level = random.Int(1, 4);
    const int capacity = std::max(1, static_cast<int>(QrCodewords(version) * kDataShare[level - 1]) - 4);
    SymbolSpec spec;
    spec.symbology = BARCODE_QRCODE;
    spec.option1 = level;
    spec.option2 = version;
    spec.data = RandomString(random, kPrintable, std::max(1, capacity / 2), capacity);
    return spec;
}

// M1 holds digits only, M2 upper-case alphanumerics, M3 and M4 bytes.
SymbolSpec MicroQrSpec(Random& random) {
    const int version = random.Int(1, 4);
    SymbolSpec spec;
    spec.symbology = BARCODE_MICROQR;
    spec.option2 = version;
    switch (version) {
        case 1: spec.data = RandomString(random, kDigits, 1, 5); break;
        case 2: spec.data = RandomString(random, kUpperAlphanumeric, 1, 6); break;
        case 3: spec.data = RandomString(random, kPrintable, 1, 7); break;
        default: spec.data = RandomString(random, kPrintable, 1, 12); break;
    }
    return spec;
}

#ifdef SYMBENCH_WITH_QR
class QrFamilyDecoder : public Decoder {
public:
    QrFamilyDecoder(int symbolKinds, int width, int height) {
        context_ = Connect_QR_Decoder(height, width);
        // The demonstration program's record with grading off and the
        // symbol kind under test: one symbol, both polarities, both mirror states.
        set_ = Create_QR_OptionsP(context_, 1, 3, 3, 0, 0, 0, 0, 0, symbolKinds, 0);
    }
    ~QrFamilyDecoder() override { Disconnect_QR_Decoder(context_); }

    std::vector<std::string> Decode(symtest::Image& image) override {
        std::vector<std::string> texts;
        if (DecodeQR_Bits(set_, image.Height(), image.Width(), image.Rows()) != 1) return texts;
        const QrImageInfo* info = GetQR_ImageInfo(set_);
        if (!info || info->status != QR_DECODED) return texts;
        for (int i = 0; i < info->count; ++i) {
            const QrResult* result = GetQR_Info(set_, i);
            if (result && result->correctedCount >= 0) texts.push_back(Narrow(result->text, result->length));
        }
        return texts;
    }

private:
    // Byte-mode data comes back one byte per UTF-16 unit; other units (Kanji)
    // are written as UTF-8. An even modifier digit of the identifier (the
    // three units before the text) announces ECI escapes, a backslash and
    // six digits each, which the truth does not carry.
    static std::string Narrow(const uint16_t* units, int length) {
        const bool escapes = (units[-1] - '0') % 2 == 0;
        std::string out;
        for (int i = 0; i < length; ++i) {
            if (escapes && IsEciEscape(units + i, length - i)) {
                i += 6;
                continue;
            }
            const unsigned u = units[i];
            if (u < 0x100) {
                out += static_cast<char>(u);
            } else {
                out += static_cast<char>(0xE0 | (u >> 12));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    }

    static bool IsEciEscape(const uint16_t* units, int left) {
        if (left < 7 || units[0] != '\\') return false;
        for (int k = 1; k <= 6; ++k) {
            if (units[k] < '0' || units[k] > '9') return false;
        }
        return true;
    }

    QrDecoder* context_ = nullptr;
    QrOptionSet* set_ = nullptr;
};
#endif

}  // namespace

Family QrFamily() {
    Family family{.name = "qr",
                  .symbologies = {{.key = "qr", .name = "QR Code", .makeSpec = QrSpec, .quietZone = 4, .selector = 0},
                                  {.key = "microqr", .name = "Micro QR", .makeSpec = MicroQrSpec, .quietZone = 2,
                                   .selector = 1}},
                  .open = {}};
#ifdef SYMBENCH_WITH_QR
    family.open = [](const Symbology& s, int width, int height) {
        return std::make_unique<QrFamilyDecoder>(s.selector, width, height);
    };
#endif
    return family;
}

}  // namespace symbench
