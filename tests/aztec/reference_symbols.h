// Aztec symbols from the reference encoder (libzint) as module matrices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aztest {

struct EncodeRequest {
    std::string data;
    int size = 0;         // 0 automatic; 1-4 compact 1-4 layers; 5-36 full 1-32 layers
    int eccLevel = 0;     // 0 default; 1-4 for 10 %, 23 %, 36 %, 50 %
    bool gs1 = false;     // data with bracketed AIs
    int eci = 0;
    bool rune = false;    // Aztec Rune: data is the value 0-255
};

struct ModuleMatrix {
    int size = 0;                 // modules per side
    std::vector<uint8_t> dark;    // size * size, row major, 1 = dark

    bool At(int row, int column) const { return dark[static_cast<size_t>(row * size + column)] != 0; }
    // Module at (x, y) of the symbol frame (centre module at 0, 0).
    int Frame(int x, int y) const { return At(size / 2 + y, size / 2 + x) ? 1 : 0; }
};

// Empty matrix (size 0) when the encoder refuses the request.
ModuleMatrix Encode(const EncodeRequest& request);

// zint's size option for a symbol kind.
inline int SizeOption(bool compact, int layers) { return compact ? layers : layers + 4; }

}  // namespace aztest
