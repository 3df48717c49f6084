// The Data Matrix family.
#include "family_scanner.h"
#include "symdec64.h"

namespace symscan {
namespace {

// Turns one result into a ScannedSymbol. Text and identifier are filled only when the result has
// text. The four corners come from the eight corner numbers in pairs, and mirroring and a polarity
// of 255 each add a status flag. The decode status becomes the corrected count, and the eight
// grades are added only when grading was asked for.
ScannedSymbol ToSymbol(const DmResult& result, bool grade) {
    ScannedSymbol symbol;
    symbol.symbology = "Data Matrix";
    if (result.text) {
        symbol.identifier = IdentifierBefore(result.text);
        symbol.text.assign(result.text, static_cast<size_t>(result.length));
    }
    for (int i = 0; i < 4; ++i) symbol.corners[static_cast<size_t>(i)] = RowColumnPoint(result.corners[2 * i], result.corners[2 * i + 1]);
    symbol.status.push_back("ok");
    if (result.mirrored) symbol.status.push_back("mirrored");
    if (result.polarity == 255) symbol.status.push_back("light on dark");
    symbol.corrected = result.decodeStatus;
    if (grade) {
        AddGrade(&symbol.grades, "overall", result.overallGrade);
        AddGrade(&symbol.grades, "decode", result.decodeGrade);
        AddGrade(&symbol.grades, "symbol contrast", result.symbolContrastGrade);
        AddGrade(&symbol.grades, "axial non-uniformity", result.axialNonUniformityGrade);
        AddGrade(&symbol.grades, "grid non-uniformity", result.gridNonUniformityGrade);
        AddGrade(&symbol.grades, "fixed pattern damage", result.fixedPatternDamageGrade);
        AddGrade(&symbol.grades, "unused error correction", result.unusedErrorCorrectionGrade);
        AddGrade(&symbol.grades, "modulation", result.modulationGrade);
    }
    return symbol;
}

class DataMatrixScanner final : public SizedFamilyScanner {
public:
    // grade_ is fixed at construction; Create uses it for the grading mask and Scan passes it on
    // to ToSymbol.
    explicit DataMatrixScanner(bool grade) : grade_(grade) {}
    ~DataMatrixScanner() override { Release(); }

    void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) override {
        const int count = DecodeDM_Bits(set_, image.Height(), image.Width(), image.Rows());
        // Results are read by index from 0 to count − 1; a zero or negative count reads none, and
        // a null result is skipped.
        for (int i = 0; i < count; ++i) {
            const DmResult* result = GetDM_Info(set_, i);
            // A record of a symbol that was located but not read has a negative status.
            if (result && result->decodeStatus >= 0) symbols->push_back(ToSymbol(*result, grade_));
        }
    }

protected:
    bool Create(int maxHeight, int maxWidth) override {
        if (!(context_ = Connect_DM_Decoder(maxHeight, maxWidth))) return false;
        // Up to 20 symbols, either polarity, normal and mirrored, search level
        // 4, all grading measures when asked, full then half resolution.
        const DmOptions options{20, 3, 3, 4, grade_ ? 0xF : 0, 3, 0, 0, 0};
        set_ = Create_DM_Options(context_, &options);
        return set_ != nullptr;
    }
    void Release() override {
        Disconnect_DM_Decoder(&context_);  // frees the option set too
        // Cleared because the disconnect has freed the set, so no later call goes through a freed
        // pointer.
        set_ = nullptr;
    }

private:
    bool grade_;
    DmDecoder* context_ = nullptr;
    DmOptionSet* set_ = nullptr;
};

}  // namespace

// grade chooses whether the scanner asks the decoder for grades and reports them.
std::unique_ptr<FamilyScanner> MakeDataMatrixScanner(bool grade) { return std::make_unique<DataMatrixScanner>(grade); }

}  // namespace symscan
