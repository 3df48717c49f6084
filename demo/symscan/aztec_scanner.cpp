// The Aztec family: at most one symbol per image, no grading.
#include "family_scanner.h"
#include "symdec64.h"

namespace symscan {
namespace {

// Holds one Aztec context and one option set made on it. Create makes both, Release frees both,
// and Scan decodes through the set.
class AztecScanner final : public SizedFamilyScanner {
public:
    ~AztecScanner() override { Release(); }

    void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) override {
        // Any count other than exactly one decoded symbol leaves the list unchanged.
        if (Decode_AZ_Bits(set_, image.Height(), image.Width(), image.Rows()) != 1) return;
        const AzResult* result = Get_AZ_Info(set_, 0);
        if (!result) return;
        ScannedSymbol symbol;
        symbol.symbology = "Aztec";
        if (result->text) symbol.text.assign(result->text, static_cast<size_t>(result->length));
        // The result's eight corner numbers are taken in pairs, one pair per corner.
        for (int i = 0; i < 4; ++i)
            symbol.corners[static_cast<size_t>(i)] = RowColumnPoint(result->corners[2 * i], result->corners[2 * i + 1]);
        symbol.status.push_back("ok");
        // Only "ok" is recorded as status, and no grades are added.
        symbol.corrected = result->correctedCount;
        symbols->push_back(std::move(symbol));
    }

protected:
    bool Create(int maxHeight, int maxWidth) override {
        if (!(context_ = Connect_AZ_Decoder(maxHeight, maxWidth))) return false;
        const AzOptions options{};  // no decoding stage reads them
        set_ = Create_AZ_Options(context_, &options);
        return set_ != nullptr;
    }
    // Each pointer is freed only when it is set, so Release also works after a Create that failed
    // partway.
    void Release() override {
        if (set_) Delete_AZ_Options(&set_);  // each option set is a decoder of its own
        if (context_) Disconnect_AZ_Decoder(&context_);
    }

private:
    AzDecoder* context_ = nullptr;
    AzOptionSet* set_ = nullptr;
};

}  // namespace

std::unique_ptr<FamilyScanner> MakeAztecScanner() { return std::make_unique<AztecScanner>(); }

}  // namespace symscan
