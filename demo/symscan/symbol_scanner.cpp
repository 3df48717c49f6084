/*
 * Holds one FamilyScanner for each chosen decoder family and runs them one after another on an
 * image. MakeScanner returns null for any family whose SYMSCAN_WITH_ macro was not defined at
 * build time. IsBuilt uses that null to probe for a family by creating a scanner and throwing it
 * away. The constructor and BuiltFamilies both follow kFamilyOrder. Scan keeps a copy of the
 * pixels and puts it back after each family, so the decoders never see each other's changes.
 */
#include "symbol_scanner.h"

#include <algorithm>

#include "scan_options.h"

namespace symscan {
namespace {

// This order sets the order of BuiltFamilies, of the scanners and so of the symbols that Scan
// appends.
constexpr Family kFamilyOrder[] = {Family::kLinear, Family::kDataMatrix, Family::kQrCode, Family::kPdf417,
                                   Family::kAztec};

std::unique_ptr<FamilyScanner> MakeScanner([[maybe_unused]] Family family, [[maybe_unused]] bool grade) {
    switch (family) {
#if defined(SYMSCAN_WITH_LINEAR)
        case Family::kLinear: return MakeLinearScanner(grade);
#endif
#if defined(SYMSCAN_WITH_DATAMATRIX)
        case Family::kDataMatrix: return MakeDataMatrixScanner(grade);
#endif
#if defined(SYMSCAN_WITH_QR)
        case Family::kQrCode: return MakeQrCodeScanner(grade);
#endif
#if defined(SYMSCAN_WITH_PDF417)
        case Family::kPdf417: return MakePdf417Scanner(grade);
#endif
#if defined(SYMSCAN_WITH_AZTEC)
        // The Aztec scanner takes no grading flag.
        case Family::kAztec: return MakeAztecScanner();
#endif
        default: return nullptr;
    }
}

}  // namespace

// Each call builds a full scanner and discards it, so BuiltFamilies may create up to five.
bool SymbolScanner::IsBuilt(Family family) { return MakeScanner(family, false) != nullptr; }

std::vector<Family> SymbolScanner::BuiltFamilies() {
    std::vector<Family> families;
    for (Family family : kFamilyOrder)
        if (IsBuilt(family)) families.push_back(family);
    return families;
}

SymbolScanner::SymbolScanner(const std::vector<Family>& families, bool grade) {
    for (Family family : kFamilyOrder) {
        // Iterating the fixed order means the caller's order is ignored and a family listed twice
        // gets one scanner; a family that is not built is skipped silently.
        if (std::find(families.begin(), families.end(), family) == families.end()) continue;
        if (auto scanner = MakeScanner(family, grade)) scanners_.emplace_back(family, std::move(scanner));
    }
}

bool SymbolScanner::Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols, std::string* error) {
    const std::vector<unsigned char> pristine = image.Pixels();
    // Decoders may change the pixels: each family starts from the image as given.
    auto restore = [&] { std::copy(pristine.begin(), pristine.end(), image.Pixels().begin()); };
    for (auto& [family, scanner] : scanners_) {
        // On this failure, symbols appended by earlier families stay in `symbols`, and the image
        // is already restored because each earlier family was followed by restore().
        if (!scanner->Fit(image.Height(), image.Width())) {
            *error = std::string("not enough memory for the ") + FamilyName(family) + " decoder";
            return false;
        }
        scanner->Scan(image, symbols);
        // Restoring after the last family as well hands the caller the image unchanged.
        restore();
    }
    return true;
}

}  // namespace symscan
