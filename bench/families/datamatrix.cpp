// Data Matrix family: ECC 200 in square and rectangular sizes.
#include <zint.h>

#include "families/family.h"
#include "families/generators.h"

#ifdef SYMBENCH_WITH_DATAMATRIX
#include "symdec64.h"
#endif

namespace symbench {
namespace {

using symtest::Random;
using symtest::SymbolSpec;

SymbolSpec SquareSpec(Random& random) {
    SymbolSpec spec;
    spec.symbology = BARCODE_DATAMATRIX;
    spec.option3 = DM_SQUARE;
    spec.data = RandomString(random, kPrintable, 1, random.Chance(0.3) ? 400 : 60);
    return spec;
}

// The six rectangular sizes (libzint sizes 25-30: 8x18, 8x32, 12x26, 12x36,
// 16x36, 16x48) with at most as many characters as they have data codewords.
SymbolSpec RectangularSpec(Random& random) {
    static const int kDataCodewords[] = {5, 10, 16, 22, 32, 49};
    const int size = random.Int(0, 5);
    SymbolSpec spec;
    spec.symbology = BARCODE_DATAMATRIX;
    spec.option2 = 25 + size;
    spec.data = RandomString(random, kPrintable, 1, kDataCodewords[size]);
    return spec;
}

#ifdef SYMBENCH_WITH_DATAMATRIX
class DataMatrixDecoder : public Decoder {
public:
    DataMatrixDecoder(int width, int height) {
        context_ = Connect_DM_Decoder(height, width);
        // The demonstration program's record with grading off: one symbol,
        // both polarities and mirror states, the thorough search level,
        // full resolution then half resolution.
        set_ = Create_DM_OptionsP(context_, 1, 3, 3, 6, 0, 3, 0, 0, 0);
    }
    ~DataMatrixDecoder() override { Disconnect_DM_Decoder(&context_); }

    std::vector<std::string> Decode(symtest::Image& image) override {
        std::vector<std::string> texts;
        const int count = DecodeDM_Bits(set_, image.Height(), image.Width(), image.Rows());
        for (int i = 0; i < count; ++i) {
            const DmResult* result = GetDM_Info(set_, i);
            // A record of a located but undecoded symbol has a negative status.
            if (result && result->decodeStatus >= 0) texts.emplace_back(result->text, static_cast<size_t>(result->length));
        }
        return texts;
    }

private:
    DmDecoder* context_ = nullptr;
    DmOptionSet* set_ = nullptr;
};
#endif

}  // namespace

Family DataMatrixFamily() {
    Family family{.name = "datamatrix",
                  .symbologies = {{.key = "datamatrix", .name = "Data Matrix", .makeSpec = SquareSpec, .quietZone = 2},
                                  {.key = "datamatrix-rect", .name = "Data Matrix rectangular",
                                   .makeSpec = RectangularSpec, .quietZone = 2}},
                  .open = {}};
#ifdef SYMBENCH_WITH_DATAMATRIX
    family.open = [](const Symbology&, int width, int height) { return std::make_unique<DataMatrixDecoder>(width, height); };
#endif
    return family;
}

}  // namespace symbench
