/*
 * Turns libzint symbols or module strings into element widths, reshapes them (scale, reverse, ink
 * spread, padding) and feeds them to a symbology decoder through WidthHarness. Load copies the
 * widths and their cumulative edge positions into the harness and points the segment at them, so
 * the harness must outlive every Run and Load must come before SetScanLine or Run. SetScanLine
 * adds sample coordinates, and Run clears the segment's outputs before each decode.
 */
#include "linear/symbologies/width_harness.h"

#include <zint.h>

#include <algorithm>
#include <cmath>

#include "support/symbol_encoder.h"

namespace lineartest {

using symdec::linear::kMaxElements;

std::vector<float> ModuleWidths(int zintSymbology, const std::string& data, int option2) {
    const symtest::EncodedSymbol symbol =
        symtest::Encode({.symbology = zintSymbology, .data = data, .option2 = option2, .inputMode = ESCAPE_MODE});
    std::string modules;
    for (int column = 0; column < symbol.matrix.Columns(); ++column)
        modules += symbol.matrix.Dark(0, column) ? '1' : '0';
    // Trailing light modules are cut off. If the row has no dark module, npos + 1 wraps to 0 and
    // everything is erased.
    modules.erase(modules.find_last_of('1') + 1);
    return WidthsOfModules(modules);
}

std::vector<float> WidthsOfModules(const std::string& modules) {
    std::vector<float> widths;
    char previous = '0';
    for (char c : modules) {
        // The first module always opens an element, so leading light modules become element 0. For
        // example, "1101100" gives 2, 1, 2, 2.
        if (widths.empty() || c != previous)
            widths.push_back(1.0f);
        else
            widths.back() += 1.0f;
        previous = c;
    }
    return widths;
}

std::vector<float> Scaled(std::vector<float> widths, float samplesPerModule) {
    for (float& w : widths) w *= samplesPerModule;
    return widths;
}

std::vector<float> Reversed(std::vector<float> widths) {
    std::reverse(widths.begin(), widths.end());
    return widths;
}

std::vector<float> InkSpread(std::vector<float> widths, float spread) {
    // Even-indexed elements grow and odd ones shrink. For example, {3, 3} with spread 0.5 becomes
    // {3.5, 2.5}.
    for (size_t i = 0; i < widths.size(); ++i) widths[i] += i % 2 == 0 ? spread : -spread;
    return widths;
}

std::vector<float> Padded(std::vector<float> widths, int before, int after, float width) {
    widths.insert(widths.begin(), static_cast<size_t>(before), width);
    widths.insert(widths.end(), static_cast<size_t>(after), width);
    return widths;
}

WidthHarness::WidthHarness()
    : scratch_(kMaxElements), sampleX_(1), sampleY_(1) {
    segment_.options = &options;
    segment_.scratchWidths = scratch_.data();
}

void WidthHarness::Load(const std::vector<float>& widths, bool exactSegment, int maxStartOffset,
                        bool firstElementDark, float origin) {
    widths_ = widths;
    // Edges hold one more entry than widths. For example, widths {2, 3} from origin 0 give 0, 2,
    // 5.
    edges_.assign(1, origin);
    for (float w : widths_) edges_.push_back(edges_.back() + w);
    segment_.elementWidths = widths_.data();
    segment_.edgePositions = edges_.data();
    segment_.elementCount = static_cast<int>(widths_.size());
    segment_.exactSegment = exactSegment;
    segment_.maxStartOffset = maxStartOffset;
    segment_.firstElementDark = firstElementDark;
}

void WidthHarness::SetScanLine(int x0, int y0, int x1, int y1) {
    // The ten extra samples keep samples - 1 above zero. The integer division below truncates each
    // coordinate toward x0 and y0.
    const int samples = static_cast<int>(std::ceil(edges_.back())) + 10;
    sampleX_.resize(static_cast<size_t>(samples));
    sampleY_.resize(static_cast<size_t>(samples));
    for (int k = 0; k < samples; ++k) {
        sampleX_[static_cast<size_t>(k)] = x0 + (x1 - x0) * k / (samples - 1);
        sampleY_[static_cast<size_t>(k)] = y0 + (y1 - y0) * k / (samples - 1);
    }
    segment_.sampleX = sampleX_.data();
    segment_.sampleY = sampleY_.data();
    segment_.sampleCount = samples;
}

int WidthHarness::Run(symdec::linear::SymbologyDecoder decoder) {
    const int count = segment_.elementCount;
    segment_.clearOutput();
    segment_.symbolFirstElement = -1;
    segment_.symbolLastElement = -1;
    segment_.readReversed = false;
    segment_.uncheckedRead = false;
    const int value = decoder(segment_, &decodability, &checkOk);
    // The element count is restored after the decoder runs, so repeated runs see the loaded count
    // whatever the decoder left there.
    segment_.elementCount = count;
    return value;
}

}  // namespace lineartest
