// The linear family: the default symbology set, then the GS1 DataBar
// symbologies (which the library reads only apart from the others).
#include <iterator>

#include "family_scanner.h"
#include "symdec64.h"

namespace symscan {
namespace {

const char* SymbologyName(int identifier) {
    static const char* const kNames[] = {
        "linear",           "Code 128",           "Code 39",           "Codabar",       "Interleaved 2 of 5",
        "EAN-13",           "EAN-8",              "UPC-E",             "POSTNET",       "Intelligent Mail",
        "Pharmacode",       "GS1 DataBar",        "GS1 DataBar Limited", "GS1 DataBar Expanded",
        "EAN-13 with add-on", "UPC-E with add-on", "Code 93",          "four-state code",
    };
    return identifier > 0 && identifier < static_cast<int>(std::size(kNames)) ? kNames[identifier] : kNames[0];
}

const char* StatusWord(int status) {
    switch (status) {
        case LINEAR_SUCCESSFUL: return "ok";
        case LINEAR_CHECKSUM_FAILED: return "checksum failed";
        case LINEAR_NOT_CONFIRMED: return "not confirmed";
        case LINEAR_NOT_QUIET_ZONE: return "no quiet zone";
        case LINEAR_COMPOSITE_NOT_READ: return "composite not read";
        default: return "unknown status";
    }
}

ScannedSymbol ToSymbol(const LinearResult& result, bool grade) {
    ScannedSymbol symbol;
    symbol.symbology = SymbologyName(result.symbology);
    if (result.data) {
        symbol.identifier = IdentifierBefore(result.data);
        symbol.text.assign(result.data, result.length);
    }
    for (int i = 0; i < 4; ++i) symbol.corners[static_cast<size_t>(i)] = RowColumnPoint(result.corners[2 * i], result.corners[2 * i + 1]);
    symbol.status.push_back(StatusWord(result.status));
    if (grade) {
        // The selected read's grades: decode, symbol contrast, minimum
        // reflectance, (a constant), minimum edge contrast, modulation,
        // defects, decodability, and the scan grade.
        const float* grades = result.grading.grades;
        AddGrade(&symbol.grades, "overall", grades[8]);
        AddGrade(&symbol.grades, "decode", grades[0]);
        AddGrade(&symbol.grades, "symbol contrast", grades[1]);
        AddGrade(&symbol.grades, "minimum reflectance", grades[2]);
        AddGrade(&symbol.grades, "minimum edge contrast", grades[4]);
        AddGrade(&symbol.grades, "modulation", grades[5]);
        AddGrade(&symbol.grades, "defects", grades[6]);
        AddGrade(&symbol.grades, "decodability", grades[7]);
    }
    return symbol;
}

class LinearScanner final : public FamilyScanner {
public:
    explicit LinearScanner(bool grade) : grade_(grade) {}
    ~LinearScanner() override { Disconnect_L_Decoder(context_); }

    // The family has no image maximum: one context serves every image.
    bool Fit(int, int) override {
        if (context_) return defaultSet_ && dataBar_;
        if (!(context_ = Connect_L_Decoder(0, 0))) return false;
        // Up to 20 symbols, grading as asked, both scan directions every 8
        // pixels, the whole image.
        LinearOptions options{20, -1, 0, grade_ ? 1 : 0, 0, 0, -1, 0, 2, 0, 2, 8, 0, 0, -1, -1, -1, -1, 65, 1, 0};
        defaultSet_ = Create_L_Options(context_, &options);
        options.symbology = 0x380000;  // the three DataBar symbologies
        dataBar_ = Create_L_Options(context_, &options);
        return defaultSet_ && dataBar_;
    }

    void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) override {
        for (LinearOptionSet* set : {defaultSet_, dataBar_}) {
            if (Decode_L_Bits(set, image.Height(), image.Width(), image.Rows()) != 1) continue;
            const LinearImageInfo* info = GetL_ImageInfo(set);
            for (int i = 0; info && i < info->count; ++i) {
                if (const LinearResult* result = GetL_Info(set, i)) symbols->push_back(ToSymbol(*result, grade_));
            }
        }
    }

private:
    bool grade_;
    LinearOptionSet* context_ = nullptr;  // its option sets are freed with it
    LinearOptionSet* defaultSet_ = nullptr;
    LinearOptionSet* dataBar_ = nullptr;
};

}  // namespace

std::unique_ptr<FamilyScanner> MakeLinearScanner(bool grade) { return std::make_unique<LinearScanner>(grade); }

}  // namespace symscan
