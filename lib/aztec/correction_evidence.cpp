#include "aztec/correction_evidence.h"

#include <cmath>

namespace symdec::aztec {
namespace {

// Above this miscorrection chance a correction must be borne out by the
// readings. Below it a correction stands on the code alone: every symbol
// with a fair share of check words stays clear of it.
constexpr double kChanceLimit = 0.01;
// Mean distance of the changed modules from their thresholds, as a fraction
// of the symbol's contrast (the distance between the mean levels of its
// dark and light modules), from which on the readings contradict a
// correction. Genuine corrections of blurred symbols change modules read
// within about a tenth of the contrast of their thresholds; random words
// change modules about half the contrast away.
constexpr double kClearReading = 0.3;

}  // namespace

double MiscorrectionChance(int n, int checkWords, int corrected, int wordBits) {
    // Terms C(n, i) (q - 1)^i / q^checkWords for i = 0 .. corrected, from
    // their logarithms: q^checkWords overflows for large blocks.
    const double q = std::ldexp(1.0, wordBits);
    double logTerm = -static_cast<double>(checkWords) * static_cast<double>(wordBits) * std::log(2.0);
    double chance = std::exp(logTerm);
    for (int i = 0; i < corrected && i < n; ++i) {
        logTerm += std::log(static_cast<double>(n - i) / static_cast<double>(i + 1) * (q - 1));
        chance += std::exp(logTerm);
    }
    return chance;
}

bool CorrectionBorneOut(const GreyImage& grey, const SamplingTable& sampling, SymbolKind kind, bool lightOnDark,
                        const CodewordBlock& block, int dataCodewords, int corrected) {
    const int n = block.count, m = block.wordBits;
    if (corrected == 0 || MiscorrectionChance(n, n - dataCodewords, corrected, m) < kChanceLimit) return true;
    double darkSum = 0, lightSum = 0, changedDistance = 0;
    int darkCount = 0, lightCount = 0, changed = 0, bit = 0;
    ForEachLayerModule(kind, [&](int x, int y) {
        const int word = bit / m, position = bit % m;
        ++bit;
        if (word >= n) return;  // the bits past the last whole word
        const PointF p = sampling.At(x, y);
        // Module bits fill the words first to last, each word from its
        // least significant bit; the corrected block holds them reversed.
        const int correctedBit = block.words[static_cast<size_t>(n - 1 - word)] >> position & 1;
        const bool isChanged = ModuleValue(grey, lightOnDark, p) != correctedBit;
        changed += isChanged ? 1 : 0;
        if (!InsideBorder(grey, p)) return;  // read as light by default: counts as at the threshold
        const float level = LevelAt(grey, p), threshold = ThresholdAt(grey, p);
        if (level < threshold) {
            darkSum += level;
            ++darkCount;
        } else {
            lightSum += level;
            ++lightCount;
        }
        if (isChanged) changedDistance += std::fabs(level - threshold);
    });
    if (changed == 0 || darkCount == 0 || lightCount == 0) return true;
    const double contrast = lightSum / lightCount - darkSum / darkCount;
    return changedDistance / changed < kClearReading * contrast;
}

}  // namespace symdec::aztec
