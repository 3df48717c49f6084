// The QR Code family: QR Code and Micro QR.
#include "family_scanner.h"
#include "symdec64.h"

namespace symscan {
namespace {

// The text arrives as UTF-16 and is converted to UTF-8.
ScannedSymbol ToSymbol(const QrResult& result, bool grade) {
    ScannedSymbol symbol;
    symbol.symbology = result.micro ? "Micro QR" : "QR Code";
    // The identifier "]Qn" stands before the text, except for a symbol
    // without data, whose text is the identifier itself.
    const uint16_t* text = result.text;
    int length = result.length;
    // A symbol without data has text exactly "]Q" plus a digit, such as "]Q1". That text becomes
    // the identifier, and length 0 leaves the text empty.
    if (text && length == 3 && text[0] == ']' && text[1] == 'Q' && text[2] >= '0' && text[2] <= '9') {
        symbol.identifier = Utf8FromUtf16(text, 3);
        length = 0;
    } else if (text && text[-3] == ']') {
        symbol.identifier = Utf8FromUtf16(text - 3, 3);
    }
    symbol.text = Utf8FromUtf16(text, length);
    for (int i = 0; i < 4; ++i) symbol.corners[static_cast<size_t>(i)] = RowColumnPoint(result.corners[2 * i], result.corners[2 * i + 1]);
    symbol.status.push_back("ok");
    // Status words are added after "ok" for a mirrored symbol and for polarity value 2 (light on
    // dark).
    if (result.mirrored) symbol.status.push_back("mirrored");
    if (result.polarity == 2) symbol.status.push_back("light on dark");
    // The number of corrected errors reported by the decoder is passed through.
    symbol.corrected = result.correctedCount;
    if (grade) {
        const QrQualityBlock& q = result.quality;
        AddGrade(&symbol.grades, "overall", q.overallGrade);
        AddGrade(&symbol.grades, "decode", q.decodeGrade);
        AddGrade(&symbol.grades, "symbol contrast", q.symbolContrastGrade);
        AddGrade(&symbol.grades, "axial non-uniformity", q.axialNonUniformityGrade);
        AddGrade(&symbol.grades, "grid non-uniformity", q.gridNonUniformityGrade);
        AddGrade(&symbol.grades, "unused error correction", q.unusedErrorCorrectionGrade);
        AddGrade(&symbol.grades, "modulation", q.modulationGrade);
        AddGrade(&symbol.grades, "fixed pattern damage", q.fixedPatternGrade);
        AddGrade(&symbol.grades, "format information", q.formatInformationGrade);
        AddGrade(&symbol.grades, "version information", q.versionInformationGrade);
    }
    return symbol;
}

class QrCodeScanner final : public SizedFamilyScanner {
public:
    explicit QrCodeScanner(bool grade) : grade_(grade) {}
    ~QrCodeScanner() override { Release(); }

    void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) override {
        // Nothing is appended unless the decode call returns 1 and the image status is QR_DECODED.
        if (DecodeQR_Bits(set_, image.Height(), image.Width(), image.Rows()) != 1) return;
        const QrImageInfo* info = GetQR_ImageInfo(set_);
        if (!info || info->status != QR_DECODED) return;
        for (int i = 0; i < info->count; ++i) {
            if (const QrResult* result = GetQR_Info(set_, i)) symbols->push_back(ToSymbol(*result, grade_));
        }
    }

protected:
    bool Create(int maxHeight, int maxWidth) override {
        // Width and height are passed as maxima, so Fit recreates the decoder when a larger image
        // arrives.
        if (!(context_ = Connect_QR_Decoder(maxHeight, maxWidth))) return false;
        // Up to 10 symbols, either polarity, normal and mirrored, grading
        // when asked, QR Code and Micro QR.
        const QrOptions options{10, 3, 3, 0, grade_ ? 1 : 0, 0, 0, 0, 2, 0};
        set_ = Create_QR_Options(context_, &options);
        // On failure SizedFamilyScanner::Fit calls Release, which disconnects the context made
        // above.
        return set_ != nullptr;
    }
    void Release() override {
        Disconnect_QR_Decoder(context_);  // frees the option set too
        // Both pointers are cleared, so a later Create starts afresh and the destructor's Release
        // does not reuse freed pointers.
        context_ = nullptr;
        set_ = nullptr;
    }

private:
    bool grade_;
    QrDecoder* context_ = nullptr;
    QrOptionSet* set_ = nullptr;
};

}  // namespace

std::unique_ptr<FamilyScanner> MakeQrCodeScanner(bool grade) { return std::make_unique<QrCodeScanner>(grade); }

}  // namespace symscan
