// What the benchmark knows about one decoder family: the symbologies it
// renders for it, how it makes their test data, and how it decodes an image
// through the family's exported C functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/random.h"
#include "support/symbol_encoder.h"

namespace symbench {

struct Symbology {
    std::string key;   // short name for --symbology and the peers' format tables ("code128")
    std::string name;  // name in the report ("Code 128")
    // A libzint spec with random data (and random size or error correction
    // where the symbology has them). A spec that libzint refuses is drawn again.
    std::function<symtest::SymbolSpec(symtest::Random&)> makeSpec;
    // The text a decoder of this family reports for the encoded symbol.
    std::function<std::string(const symtest::EncodedSymbol&)> expected = [](const symtest::EncodedSymbol& s) {
        return s.text;
    };
    // Texts are compared in this form (applied to the truth and to every
    // decoder's text alike), for forms that decoders legitimately differ in.
    std::function<std::string(const std::string&)> comparable = [](const std::string& text) { return text; };
    double quietZone = 10.0;  // modules
    int selector = 0;         // family-specific (linear symbology identifier, QR symbol kinds)
};

// One decoding context set up for one symbology.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Decodes the image (whose pixels it may change) and returns the texts
    // of the symbols found, in the form `Symbology::expected` gives. A
    // symbol may contribute several candidate texts (e.g. a Pharmacode
    // read in both directions).
    virtual std::vector<std::string> Decode(symtest::Image& image) = 0;
};

struct Family {
    std::string name;  // "linear", "datamatrix", "qr", "pdf417", "aztec"
    std::vector<Symbology> symbologies;
    // A decoder for images of at most width x height; empty while the
    // family's exported functions are not part of the library yet.
    std::function<std::unique_ptr<Decoder>(const Symbology&, int width, int height)> open;
};

Family LinearFamily();
Family DataMatrixFamily();
Family QrFamily();
Family Pdf417Family();
Family AztecFamily();

inline std::vector<Family> AllFamilies() {
    return {LinearFamily(), DataMatrixFamily(), QrFamily(), Pdf417Family(), AztecFamily()};
}

}  // namespace symbench
