// The PDF417 family.
#include "family_scanner.h"
#include "symdec64.h"

namespace symscan {
namespace {

// Corners arrive as (row, column) pairs in result.corners, 8 values for 4 corners.
ScannedSymbol ToSymbol(const Pdf417ResultView& result, bool grade) {
    ScannedSymbol symbol;
    symbol.symbology = "PDF417";
    if (result.text) symbol.text.assign(result.text, static_cast<size_t>(result.length));
    for (int i = 0; i < 4; ++i) symbol.corners[static_cast<size_t>(i)] = RowColumnPoint(result.corners[2 * i], result.corners[2 * i + 1]);
    symbol.status.push_back("ok");
    // The number of corrected errors reported by the decoder is passed through.
    symbol.corrected = result.correctedCount;
    if (grade) {
        const Pdf417QualityBlock& q = result.quality;
        AddGrade(&symbol.grades, "overall", q.overallGrade);
        AddGrade(&symbol.grades, "decode", q.decodeGrade);
        AddGrade(&symbol.grades, "symbol contrast", q.symbolContrastGrade);
        AddGrade(&symbol.grades, "minimum reflectance", q.minReflectanceGrade);
        AddGrade(&symbol.grades, "minimum edge contrast", q.edgeContrastGrade);
        AddGrade(&symbol.grades, "modulation", q.modulationGrade);
        AddGrade(&symbol.grades, "defects", q.defectsGrade);
        AddGrade(&symbol.grades, "decodability", q.decodabilityGrade);
        AddGrade(&symbol.grades, "unused error correction", q.unusedErrorCorrectionGrade);
    }
    return symbol;
}

class Pdf417Scanner final : public SizedFamilyScanner {
public:
    explicit Pdf417Scanner(bool grade) : grade_(grade) {}
    ~Pdf417Scanner() override { Release(); }

    void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) override {
        // Needs a successful Fit first, since set_ is created there. The call returns how many
        // results can be read.
        const int count = DecodePDF417_Bits(set_, image.Height(), image.Width(), image.Rows());
        for (int i = 0; i < count; ++i) {
            const Pdf417ResultView* result = GetPDF417_Info(set_, i);
            // Only results whose code is 0 become symbols; a missing result or any other code is
            // skipped.
            if (result && result->code == 0) symbols->push_back(ToSymbol(*result, grade_));
        }
    }

protected:
    bool Create(int maxHeight, int maxWidth) override {
        // Width and height are passed as maxima, so Fit recreates the decoder when a larger image
        // arrives.
        if (!(context_ = Connect_PDF417_Decoder(maxHeight, maxWidth))) return false;
        // Up to 8 symbols, the most thorough search mode, grading when
        // asked, all four orientations, no filter, no time limit.
        const Pdf417Options options{8, 2, grade_ ? 1 : 0, 2, 0, 0, 0};
        set_ = Create_PDF417_Options(context_, &options);
        // If the option set cannot be made, false here makes SizedFamilyScanner::Fit call Release,
        // which disconnects the context made above.
        return set_ != nullptr;
    }
    void Release() override {
        // The option set is deleted on its own first, because disconnecting the context does not
        // free it. The context is disconnected after that.
        if (set_) Delete_PDF417_Options(&set_);  // not registered with the context
        if (context_) Disconnect_PDF417_Decoder(&context_);
    }

private:
    bool grade_;
    Pdf417OptionSet* context_ = nullptr;
    Pdf417OptionSet* set_ = nullptr;
};

}  // namespace

std::unique_ptr<FamilyScanner> MakePdf417Scanner(bool grade) { return std::make_unique<Pdf417Scanner>(grade); }

}  // namespace symscan
