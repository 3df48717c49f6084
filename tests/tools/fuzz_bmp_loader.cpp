// Feeds arbitrary bytes to the BMP loader as a file held in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp_stream.h"

namespace {

constexpr int kRoomWidth = 256;
constexpr int kRoomHeight = 256;

struct Room {
    Room() : pixels(kRoomHeight, std::vector<unsigned char>(kRoomWidth)) {
        for (auto& row : pixels) rows.push_back(row.data());
    }
    std::vector<std::vector<unsigned char>> pixels;
    std::vector<unsigned char*> rows;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Room room;
    // The first byte picks smaller maxima now and then, so that the size
    // checks see both sides.
    const int shrink = size > 0 ? data[0] % 4 : 0;
    int width = kRoomWidth >> shrink;
    int height = kRoomHeight >> shrink;
    qorvix::LoadBmpFromMemory(data, size, room.rows.data(), &width, &height);
    return 0;
}
