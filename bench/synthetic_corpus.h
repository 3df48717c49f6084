// The rendered benchmark corpus: every image made from (seed, symbology,
// tier, index) alone, so runs are repeatable and comparable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "families/family.h"
#include "support/renderer.h"

namespace symbench {

enum class Tier {
    kClean,     // axis-aligned, good contrast, slight blur
    kModerate,  // any rotation, mild blur and noise, some illumination change
    kHard,      // perspective, strong blur, low contrast, clutter, uneven light
};

const char* TierName(Tier tier);
std::optional<Tier> ParseTier(const std::string& name);

struct BenchImage {
    symtest::Scene scene;
    std::string expected;  // what the family reports for the symbol
};

BenchImage MakeBenchImage(const Symbology& symbology, Tier tier, int index, uint32_t seed, int width, int height);

}  // namespace symbench
