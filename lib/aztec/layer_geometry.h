// Aztec symbol geometry: half sizes, layer capacities, codeword sizes and the
// order in which the modules of the data layers are read.
//
// Symbol frame: integer module coordinates (x, y) with the centre module of
// the bullseye at (0, 0), x to the right and y downwards as fixed by the
// orientation marks. A symbol with half size h spans -h .. h on both axes.
#pragma once

namespace symdec::aztec {

inline constexpr int kMaxCompactLayers = 4;
inline constexpr int kMaxFullLayers = 32;
inline constexpr int kMaxHalfSize = 75;       // full range, 32 layers: 151 x 151
inline constexpr int kMaxCodewords = 1664;    // full range, 32 layers, 12-bit words
inline constexpr int kGridSpacing = 16;       // full-range reference grid

struct SymbolKind {
    bool compact = false;
    int layers = 0;
};

// Half size h of a symbol (size 2h + 1).
int HalfSize(SymbolKind kind);
// Bits held by all data layers together.
int LayerBits(SymbolKind kind);
// Codeword size m in bits: 6, 8, 10 or 12.
int CodewordBits(SymbolKind kind);
// Whole codewords in the layers: LayerBits / CodewordBits.
int TotalCodewords(SymbolKind kind);

// Full-range symbols carry reference-grid rows and columns at every multiple
// of 16; they hold no data.
inline bool IsGridLine(bool compact, int coordinate) {
    return !compact && coordinate % kGridSpacing == 0;
}

// Calls visit(x, y) for every data module of every layer in reading order:
// innermost layer first; in each layer the top, right, bottom and left bands,
// each band two modules deep (inner ring first). A layer occupies the ring at
// its half size h and the nearest non-grid ring inside it.
template <class Visit>
void ForEachLayerModule(SymbolKind kind, Visit&& visit) {
    for (int layer = 1; layer <= kind.layers; ++layer) {
        const int outer = HalfSize({kind.compact, layer});
        int inner = outer - 1;
        if (IsGridLine(kind.compact, inner)) --inner;
        for (int t = 1 - inner; t <= outer; ++t) {  // top band
            if (IsGridLine(kind.compact, t)) continue;
            visit(t, -inner);
            visit(t, -outer);
        }
        for (int t = 1 - inner; t <= outer; ++t) {  // right band
            if (IsGridLine(kind.compact, t)) continue;
            visit(inner, t);
            visit(outer, t);
        }
        for (int t = inner - 1; t >= -outer; --t) {  // bottom band
            if (IsGridLine(kind.compact, t)) continue;
            visit(t, inner);
            visit(t, outer);
        }
        for (int t = inner - 1; t >= -outer; --t) {  // left band
            if (IsGridLine(kind.compact, t)) continue;
            visit(-inner, t);
            visit(-outer, t);
        }
    }
}

}  // namespace symdec::aztec
