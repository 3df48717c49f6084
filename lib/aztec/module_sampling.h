// Image positions of the symbol's modules. Compact symbols use the bullseye
// mapping throughout; full-range symbols follow their reference grid so that
// local distortion of large symbols is tracked.
#pragma once

#include <array>

#include "aztec/geometry.h"
#include "aztec/grey_image.h"
#include "aztec/layer_geometry.h"
#include "aztec/symbol_frame.h"

namespace symdec::aztec {

inline constexpr int kSamplingRadius = 77;

class SamplingTable {
public:
    static constexpr int kSide = 2 * kSamplingRadius + 1;
    static constexpr float kNotComputed = -1000.0f;

    void Clear() { points_.fill({kNotComputed, kNotComputed}); }
    PointF& At(int x, int y) { return points_[Index(x, y)]; }
    const PointF& At(int x, int y) const { return points_[Index(x, y)]; }

private:
    static size_t Index(int x, int y) {
        return static_cast<size_t>((y + kSamplingRadius) * kSide + (x + kSamplingRadius));
    }
    std::array<PointF, kSide * kSide> points_;
};

// Fills the table for every module within the half size of `kind`. False when
// a mapping is singular or a position is not finite.
bool PrepareSampling(const GreyImage& grey, const SymbolFrame& frame, SymbolKind kind, SamplingTable& table);

}  // namespace symdec::aztec
