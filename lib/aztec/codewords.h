// Codeword assembly from the data layers and Reed-Solomon correction.
#pragma once

#include <array>
#include <cstdint>

#include "aztec/layer_geometry.h"
#include "common/reed_solomon.h"

namespace symdec::aztec {

// The codewords of one symbol. Layers are read innermost first, so word 0
// is the last check word; each word's first bit goes to its least
// significant position. The bits past the last whole word (fewer than m)
// end in a partial word at index `count`, which no later stage uses.
struct CodewordBlock {
    std::array<uint16_t, kMaxCodewords + 1> words{};
    int wordBits = 0;    // m
    int count = 0;       // whole codewords in the layers
    int bitsWritten = 0;

    void Reset(int bits) {
        wordBits = bits;
        count = 0;
        bitsWritten = 0;
    }

    // A new word starts as all ones; every bit overwrites its position.
    void Append(int bit) {
        const int word = bitsWritten / wordBits;
        const int position = bitsWritten % wordBits;
        if (position == 0) words[static_cast<size_t>(word)] = static_cast<uint16_t>((1u << wordBits) - 1);
        uint16_t& w = words[static_cast<size_t>(word)];
        w = static_cast<uint16_t>((w & ~(1u << position)) | (static_cast<unsigned>(bit & 1) << position));
        ++bitsWritten;
    }
};

// Reads every data module of a symbol of `kind` through moduleAt(x, y)
// (1 for a module of the symbol's dark colour) into `block`.
template <class ModuleAt>
void ReadLayers(SymbolKind kind, ModuleAt&& moduleAt, CodewordBlock& block) {
    block.Reset(CodewordBits(kind));
    ForEachLayerModule(kind, [&](int x, int y) { block.Append(moduleAt(x, y)); });
    block.count = TotalCodewords(kind);
}

// Corrects the block as k = dataCount data words and count - k check words
// over the field of the symbol's codeword size, then reverses the words so
// that index 0 is the first data word. Returns the number of corrected
// words, or -1 when the block is uncorrectable.
int CorrectCodewords(CodewordBlock& block, int dataCount, RsWorkspace& work);

}  // namespace symdec::aztec
