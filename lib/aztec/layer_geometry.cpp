#include "aztec/layer_geometry.h"

namespace symdec::aztec {

int HalfSize(SymbolKind kind) {
    if (kind.compact) return 5 + 2 * kind.layers;
    // The smallest h with h - floor(h / 16) = 7 + 2L: every reference-grid
    // line inside the symbol adds one ring that holds no data.
    const int rings = 7 + 2 * kind.layers;
    int h = rings;
    while (h - h / kGridSpacing < rings) ++h;
    return h;
}

int LayerBits(SymbolKind kind) {
    const int l = kind.layers;
    return (kind.compact ? 88 : 112) * l + 16 * l * l;
}

int CodewordBits(SymbolKind kind) {
    if (kind.layers <= 2) return 6;
    if (kind.layers <= 8) return 8;
    if (kind.layers <= 22) return 10;
    return 12;
}

int TotalCodewords(SymbolKind kind) { return LayerBits(kind) / CodewordBits(kind); }

}  // namespace symdec::aztec
