// A byte plane of the working image, rows stored contiguously.
#pragma once

#include <cstddef>
#include <cstdint>


namespace symdec::aztec {

struct Plane {
    uint8_t* data = nullptr;  // room for the largest image of the decoder
    int height = 0;
    int width = 0;

    uint8_t* Row(int row) { return data + static_cast<size_t>(row) * static_cast<size_t>(width); }
    const uint8_t* Row(int row) const { return data + static_cast<size_t>(row) * static_cast<size_t>(width); }
    uint8_t At(int row, int column) const { return Row(row)[column]; }
};

// The thresholded image: 0 dark, 255 light.
inline bool IsDark(uint8_t value) { return value < 128; }

}  // namespace symdec::aztec
