// One decoder family behind symscan: its contexts and option sets, sized for
// the largest image seen so far, and the reading of its results into
// ScannedSymbol records. Each family's unit is compiled only when the
// library has that family (SYMSCAN_WITH_<FAMILY>).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grey_image.h"
#include "scanned_symbol.h"

namespace symscan {

class FamilyScanner {
public:
    virtual ~FamilyScanner() = default;
    // Makes room for images of height × width pixels; false when the
    // decoder cannot be created.
    virtual bool Fit(int height, int width) = 0;
    // Appends the symbols the family finds in the image, whose pixels the
    // decoder may change.
    virtual void Scan(GreyImage& image, std::vector<ScannedSymbol>* symbols) = 0;
};

// A family whose decoder is created for a largest image size: Fit creates
// it anew, larger, when an image does not fit.
class SizedFamilyScanner : public FamilyScanner {
public:
    bool Fit(int height, int width) final;

protected:
    // Creates the decoder for images up to maxHeight × maxWidth; false when
    // it cannot (Release then frees whatever was made).
    virtual bool Create(int maxHeight, int maxWidth) = 0;
    virtual void Release() = 0;

private:
    int maxHeight_ = 0;
    int maxWidth_ = 0;
    bool created_ = false;
};

std::unique_ptr<FamilyScanner> MakeLinearScanner(bool grade);
std::unique_ptr<FamilyScanner> MakeDataMatrixScanner(bool grade);
std::unique_ptr<FamilyScanner> MakeQrCodeScanner(bool grade);
std::unique_ptr<FamilyScanner> MakePdf417Scanner(bool grade);
std::unique_ptr<FamilyScanner> MakeAztecScanner();

// Helpers for reading results.

// A corner given as (row, column).
inline Point RowColumnPoint(double row, double column) { return {column, row}; }

// UTF-16 units as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const uint16_t* units, int count);

// The three characters before `text` when they form a symbology identifier
// ("]" and two more), else empty.
std::string IdentifierBefore(const char* text);

// Appends a grade when it was measured (grades run 0..4; negative values
// mean not measured).
void AddGrade(std::vector<std::pair<std::string, double>>* grades, const char* name, double value);

}  // namespace symscan
