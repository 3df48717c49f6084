// Print-quality grading of PDF417 symbols: the measurements a decode
// collects and the quality block derived from them.
#pragma once

#include "symdec64.h"

namespace symdec::pdf417 {

struct GradingState {
    // Over the lines scanned by the decode (grey levels; -1 unknown).
    int scanDarkest = -1;
    int scanLightest = -1;
    // The symbol being read (reset with every candidate).
    int symbolDarkest = -1;
    int symbolLightest = -1;
    float edgeContrast = -1;  // percent
    float defect = -1;        // D, largest element non-uniformity, percent
    float decodability = -1;  // V, fraction
    int corrected = -1;
    int erasures = 0;
    int capacity = 0;  // error-correction codewords
    bool decoded = false;

    void ResetSymbol();
    // The darkest and lightest grey of the symbol, or of the scanned lines
    // when the symbol's are unknown; false when neither is known.
    bool Extremes(int& darkest, int& lightest) const;
    void NoteScanSample(int value);
    void NoteSymbolSample(int value);
    // A codeword read: its darkest and lightest module samples and its
    // smallest contrast between neighbouring elements (percent).
    void NoteCodeword(int darkest, int lightest, float contrast);
    void NoteEdgeContrast(float contrast);
};

// Fills a quality block from the measurements. Without grading only the
// decode grade, the unused error correction with its grade and the overall
// grade are filled; every other value is -1.
void FillQualityBlock(const GradingState& grading, bool gradingOn, Pdf417QualityBlock& block);

}  // namespace symdec::pdf417
