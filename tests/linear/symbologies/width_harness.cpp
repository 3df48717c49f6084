#include "linear/symbologies/width_harness.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lineartest {

using symdec::linear::kMaxElements;

std::vector<float> ModuleWidths(int zintSymbology, const std::string& data, int option2) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = zintSymbology;
    symbol->option_2 = option2;
    symbol->input_mode = ESCAPE_MODE;
    const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()),
                                      static_cast<int>(data.size()));
    if (error >= ZINT_ERROR) {
        const std::string message = symbol->errtxt;
        ZBarcode_Delete(symbol);
        throw std::runtime_error("libzint: " + message);
    }
    std::string modules;
    for (int column = 0; column < symbol->width; ++column)
        modules += (symbol->encoded_data[0][column / 8] >> (column % 8)) & 1 ? '1' : '0';
    ZBarcode_Delete(symbol);
    modules.erase(modules.find_last_of('1') + 1);
    return WidthsOfModules(modules);
}

std::vector<float> WidthsOfModules(const std::string& modules) {
    std::vector<float> widths;
    char previous = '0';
    for (char c : modules) {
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
    segment_.elementCount = count;
    return value;
}

}  // namespace lineartest
