// Aztec family: compact and full-range symbols.
#include <zint.h>

#include <algorithm>

#include "families/family.h"
#include "families/generators.h"

#ifdef SYMBENCH_WITH_AZTEC
#include "symdec64.h"
#endif

namespace symbench {
namespace {

using symtest::Random;
using symtest::SymbolSpec;

// libzint's Aztec sizes: 1-4 compact with 1-4 layers, 5-36 full range with
// 1-32 layers. The text fills up to about the byte capacity of the size
// (a quarter of the symbol's modules, give or take); what does not fit is
// drawn again.
SymbolSpec AztecSpec(bool compact, Random& random) {
    const int layers = compact ? random.Int(1, 4) : (random.Chance(0.6) ? random.Int(1, 8) : random.Int(9, 32));
    const int side = compact ? 11 + 4 * layers : 15 + 4 * layers;
    const int capacity = std::max(2, side * side / 12);
    SymbolSpec spec;
    spec.symbology = BARCODE_AZTEC;
    spec.option2 = compact ? layers : 4 + layers;
    spec.data = RandomString(random, kPrintable, std::max(1, capacity / 3), capacity);
    return spec;
}

#ifdef SYMBENCH_WITH_AZTEC
class AztecDecoder : public Decoder {
public:
    AztecDecoder(int width, int height) {
        context_ = Connect_AZ_Decoder(height, width);
        const AzOptions options = {{1, 0, 0, 0, 0, 0, 0, 0, 0}};  // the demonstration program's record
        set_ = Create_AZ_Options(context_, &options);
    }
    ~AztecDecoder() override {
        Delete_AZ_Options(&set_);
        Disconnect_AZ_Decoder(&context_);
    }

    std::vector<std::string> Decode(symtest::Image& image) override {
        std::vector<std::string> texts;
        if (Decode_AZ_Bits(set_, image.Height(), image.Width(), image.Rows()) != 1) return texts;
        if (const AzResult* result = Get_AZ_Info(set_, 0)) texts.emplace_back(result->text, static_cast<size_t>(result->length));
        return texts;
    }

private:
    AzDecoder* context_ = nullptr;
    AzOptionSet* set_ = nullptr;
};
#endif

}  // namespace

Family AztecFamily() {
    Family family{
        .name = "aztec",
        .symbologies = {{.key = "aztec-compact", .name = "Aztec compact",
                         .makeSpec = [](Random& r) { return AztecSpec(true, r); }, .quietZone = 2},
                        {.key = "aztec", .name = "Aztec full range",
                         .makeSpec = [](Random& r) { return AztecSpec(false, r); }, .quietZone = 2}},
        .open = {}};
#ifdef SYMBENCH_WITH_AZTEC
    family.open = [](const Symbology&, int width, int height) { return std::make_unique<AztecDecoder>(width, height); };
#endif
    return family;
}

}  // namespace symbench
