// Decodes grey images with the chosen decoder families of the library,
// through its exported functions.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "family_scanner.h"
#include "grey_image.h"
#include "scanned_symbol.h"

namespace symscan {

class SymbolScanner {
public:
    // Whether this program was built with the family (the library had it).
    static bool IsBuilt(Family family);
    // Every family built, in the order they are tried.
    static std::vector<Family> BuiltFamilies();

    // `families` must be built; grading on or off for all of them.
    SymbolScanner(const std::vector<Family>& families, bool grade);

    // Appends every symbol the families find, family by family. Each family
    // sees the image as given, and it is left as given. False, with the
    // reason in `error`, when a decoder cannot be created.
    bool Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols, std::string* error);

private:
    std::vector<std::pair<Family, std::unique_ptr<FamilyScanner>>> scanners_;
};

}  // namespace symscan
