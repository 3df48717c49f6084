#include "qr/sharpening.h"

#include <algorithm>
#include <cstdlib>

namespace symdec::qr {
namespace {

constexpr int kMinimumSide = 20;
constexpr int kWideReach = 5;

// Level at which the count summed from `from` downwards first reaches `needed`
// (0 when it never does).
int LevelReaching(const std::array<int, 257>& histogram, int from, int needed) {
    int total = 0;
    for (int level = from; level >= 0; --level) {
        total += histogram[static_cast<size_t>(level)];
        if (total >= needed) return level;
    }
    return 0;
}

int Clamp(int value) { return std::clamp(value, 0, 249); }

}  // namespace

// Samples every second pixel of the middle half of the region: how steep
// the image's edges are over ten pixels (wide) and over one pixel (local),
// and at local extremes. A blurred image has wide gradients but few steep
// local ones.
int Sharpener::Strength(const ImageRegion& region) {
    local_.fill(0);
    extremes_.fill(0);
    wide_.fill(0);
    const int rows = region.rowCount, columns = region.columnCount;
    auto at = [&](int r, int c) { return static_cast<int>(region.At(r, c)); };
    for (int r = rows / 4; r < 3 * rows / 4; r += 2) {
        for (int c = columns / 4; c < 3 * columns / 4; c += 2) {
            const int p = at(r, c);
            const int neighbours[2][2] = {{at(r - 1, c), at(r + 1, c)}, {at(r, c - 1), at(r, c + 1)}};
            for (const auto& pair : neighbours) {
                const int before = pair[0], after = pair[1];
                const int gradient = std::max(std::abs(p - before), std::abs(p - after));
                ++local_[static_cast<size_t>(gradient)];
                if ((p - after) * (before - p) < 0) ++extremes_[static_cast<size_t>(gradient)];
            }
            const int wide = std::max(std::abs(at(r, c - kWideReach) - at(r, c + kWideReach)),
                                      std::abs(at(r - kWideReach, c) - at(r + kWideReach, c)));
            ++wide_[static_cast<size_t>(wide)];
        }
    }
    const int g = LevelReaching(wide_, 256, 5);
    if (g < 12) return 0;
    const int e = LevelReaching(extremes_, g, 10);
    const int l = LevelReaching(local_, g, 5);
    if (e >= g / 3) return 0;
    return 1.44 * e > l || l < g / 3 ? 2 : 1;
}

// The filtered value of centre (i, j) is written to (i - 2, j - 2), a pixel
// that no later centre reads, so the filter works in place.
void Sharpener::Run(const ImageRegion& region) {
    if (region.rowCount < kMinimumSide || region.columnCount < kMinimumSide) return;
    const int strength = Strength(region);
    if (strength == 0) return;
    auto at = [&](int r, int c) { return static_cast<int>(region.At(r, c)); };
    for (int i = 2; i <= region.rowCount - 3; ++i) {
        for (int j = 2; j <= region.columnCount - 3; ++j) {
            int value;
            if (strength == 1) {
                const int ring = at(i - 1, j - 1) + at(i - 1, j) + at(i - 1, j + 1) + at(i, j - 1) + at(i, j + 1) +
                                 at(i + 1, j - 1) + at(i + 1, j) + at(i + 1, j + 1);
                value = (16 * at(i, j) - ring) / 8;
            } else {
                const int outer = at(i - 1, j - 2) + at(i + 1, j - 2) + at(i - 1, j + 2) + at(i + 1, j + 2) +
                                  at(i, j - 2) + at(i, j + 2) + at(i - 2, j - 1) + at(i - 2, j + 1) +
                                  at(i + 2, j - 1) + at(i + 2, j + 1) + at(i - 2, j) + at(i + 2, j);
                const int inner = at(i - 1, j - 1) + at(i - 1, j + 1) + at(i + 1, j - 1) + at(i + 1, j + 1);
                value = (36 * at(i, j) - 2 * outer - inner) / 8;
            }
            region.rows[i - 2][j - 2] = static_cast<unsigned char>(Clamp(value));
        }
    }
}

}  // namespace symdec::qr
