// PDF417 family: PDF417 and compact PDF417.
#include <zint.h>

#include "families/family.h"
#include "families/generators.h"

#ifdef SYMBENCH_WITH_PDF417
#include "symdec64.h"
#endif

namespace symbench {
namespace {

using symtest::Random;
using symtest::SymbolSpec;

// 1-10 data columns, a random error-correction level, text of 1-250 characters.
SymbolSpec Pdf417Spec(int symbology, Random& random) {
    SymbolSpec spec;
    spec.symbology = symbology;
    // The error-correction level is drawn from 0-5 and the data columns from 1-10.
    spec.option1 = random.Int(0, 5);
    spec.option2 = random.Int(1, 10);
    // About 30% of specs allow texts of up to 250 characters, the rest up to 60.
    spec.data = RandomString(random, kPrintable, 1, random.Chance(0.3) ? 250 : 60);
    return spec;
}

#ifdef SYMBENCH_WITH_PDF417
// Sized at construction for images of at most width x height. Decode returns the text of every
// result that has code 0 and a text.
class Pdf417Decoder : public Decoder {
public:
    Pdf417Decoder(int width, int height) {
        context_ = Connect_PDF417_Decoder(height, width);
        // The demonstration program's record: one symbol, mode 0, no grading,
        // all four scan orientations, no filter, no time limit, lines every 4 pixels.
        const Pdf417Options options = {1, 0, 0, 2, 0, 0, 4};
        set_ = Create_PDF417_Options(context_, &options);
    }
    // The options are deleted before the context they were created from is disconnected.
    ~Pdf417Decoder() override {
        Delete_PDF417_Options(&set_);
        Disconnect_PDF417_Decoder(&context_);
    }

    std::vector<std::string> Decode(symtest::Image& image) override {
        std::vector<std::string> texts;
        // The returned count bounds the result indices; zero or a negative count gives an empty
        // vector.
        const int count = DecodePDF417_Bits(set_, image.Height(), image.Width(), image.Rows());
        for (int i = 0; i < count; ++i) {
            const Pdf417ResultView* result = GetPDF417_Info(set_, i);
            // Results with a nonzero code or a null text are skipped. The text is copied by
            // pointer and length.
            if (result && result->code == 0 && result->text) texts.emplace_back(result->text, static_cast<size_t>(result->length));
        }
        return texts;
    }

private:
    Pdf417OptionSet* context_ = nullptr;
    Pdf417OptionSet* set_ = nullptr;
};
#endif

}  // namespace

Family Pdf417Family() {
    Family family{
        .name = "pdf417",
        .symbologies = {{.key = "pdf417", .name = "PDF417",
                         .makeSpec = [](Random& r) { return Pdf417Spec(BARCODE_PDF417, r); }, .quietZone = 2},
                        {.key = "pdf417-compact", .name = "Compact PDF417",
                         .makeSpec = [](Random& r) { return Pdf417Spec(BARCODE_PDF417COMP, r); }, .quietZone = 2}},
        .open = {}};
#ifdef SYMBENCH_WITH_PDF417
    // The symbology is unused because both PDF417 forms are decoded by the same setup.
    family.open = [](const Symbology&, int width, int height) { return std::make_unique<Pdf417Decoder>(width, height); };
#endif
    return family;
}

}  // namespace symbench
