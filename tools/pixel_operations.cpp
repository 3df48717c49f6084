/*
 * Applies grey-level operations through a 256-entry lookup table: each operation fills the table,
 * then MapLevels maps every source pixel into the destination.
 */
#include "pixel_operations.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "otsu_threshold.h"

namespace qorvix {
namespace {

using LevelMap = std::array<unsigned char, 256>;

void MapLevels(const unsigned char* const* src, unsigned char* const* dst, const LevelMap& map, int width,
               int height) {
    if (!src || !dst) return;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = src[y];
        unsigned char* out = dst[y];
        // Each pixel is read before its own destination byte is written, so src and dst may be the
        // same rows.
        for (int x = 0; x < width; ++x) out[x] = map[in[x]];
    }
}

}  // namespace

int Binarize(const unsigned char* const* src, unsigned char* const* dst, int width, int height) {
    const int threshold = OtsuThreshold(src, width, height);
    LevelMap map;
    for (int level = 0; level < 256; ++level) map[level] = level > threshold ? 255 : 0;
    MapLevels(src, dst, map, width, height);
    return threshold;
}

void ReduceBrightness(const unsigned char* const* src, unsigned char* const* dst, int amount, int width, int height) {
    LevelMap map;
    for (int level = 0; level < 256; ++level)
        map[level] = static_cast<unsigned char>(std::clamp<int64_t>(int64_t{level} - amount, 0, 255));
    MapLevels(src, dst, map, width, height);
}

int ReduceBrightnessAutomatically(const unsigned char* const* src, unsigned char* const* dst, int width,
                                  int height) {
    // A threshold of 128 gives 76.8, truncated to 76.
    const int amount = static_cast<int>(OtsuThreshold(src, width, height) * 0.6);
    ReduceBrightness(src, dst, amount, width, height);
    return amount;
}

}  // namespace qorvix
