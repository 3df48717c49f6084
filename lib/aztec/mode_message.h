// The mode message: the ring of modules around the bullseye that gives the
// number of layers and of data codewords, protected by Reed-Solomon over
// GF(16).
#pragma once

#include <array>
#include <cstdint>

#include "aztec/layer_geometry.h"
#include "common/reed_solomon.h"

namespace symdec::aztec {

inline constexpr int kModeMessageRadiusFull = 7;
inline constexpr int kModeMessageRadiusCompact = 5;

struct ModeMessage {
    SymbolKind kind;
    int dataCodewords = 0;
};

// The mode-message bits in reading order: clockwise from the top-left, 10 per
// side for full-range symbols (ring 7, coordinate 0 skipped), 7 per side
// for compact symbols (ring 5).
using ModeMessageBits = std::array<uint8_t, 40>;

template <class ModuleAt>
ModeMessageBits GatherModeMessageBits(bool compact, ModuleAt&& moduleAt) {
    const int d = compact ? kModeMessageRadiusCompact : kModeMessageRadiusFull;
    const int span = d - 2;
    ModeMessageBits bits{};
    int n = 0;
    auto take = [&](int x, int y, int t) {
        if (!compact && t == 0) return;  // reference grid
        bits[static_cast<size_t>(n++)] = static_cast<uint8_t>(moduleAt(x, y));
    };
    for (int t = -span; t <= span; ++t) take(t, -d, t);
    for (int t = -span; t <= span; ++t) take(d, t, t);
    for (int t = span; t >= -span; --t) take(t, d, t);
    for (int t = span; t >= -span; --t) take(-d, t, t);
    return bits;
}

// Corrects the mode message and extracts its fields. Returns 0, or -7 when
// the message is uncorrectable.
int DecodeModeMessage(bool compact, const ModeMessageBits& bits, RsWorkspace& work, ModeMessage& message);

}  // namespace symdec::aztec
