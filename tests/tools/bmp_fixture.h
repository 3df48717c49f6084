// Test-side BMP files: a small writer for every form the loader reads (so
// fixtures come from the tests themselves), byte patching for hostile
// headers, temporary files, and grey images with their row pointers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tooltest {

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Grey level the loader makes of a colour: the truncated mean.
inline int GreyOf(Rgb colour) { return (colour.red + colour.green + colour.blue) / 3; }

enum class HeaderForm { kOs2, kWindows, kV4, kV5 };

// A picture to encode. `colours[y][x]` is the colour of picture row y (0 at
// the top); for 1, 4 and 8 bits `indices[y][x]` selects an entry of
// `palette` instead.
struct BmpPicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;
    HeaderForm form = HeaderForm::kWindows;
    bool topDown = false;  // Windows forms only: stored with a negative height
    std::vector<Rgb> palette;
    uint32_t coloursUsed = 0;  // the header field (Windows forms)
    std::vector<std::vector<uint8_t>> indices;
    std::vector<std::vector<Rgb>> colours;
};

// Information header size of a form: 12, 40, 108 or 124.
uint32_t InfoHeaderSize(HeaderForm form);

// The file: headers, colour table right after the information header,
// pixel data right after the table, rows padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const BmpPicture& picture);

// Offsets of header fields in a Windows-form file.
namespace field {
inline constexpr size_t kDataOffset = 10;
inline constexpr size_t kInfoSize = 14;
inline constexpr size_t kWidth = 18;
inline constexpr size_t kHeight = 22;
inline constexpr size_t kPlanes = 26;
inline constexpr size_t kBitsPerPixel = 28;
inline constexpr size_t kColoursUsed = 46;
}  // namespace field

void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// A picture of the given depth and form whose pixels and palette vary with
// position, so that misplaced rows or pixels show.
BmpPicture PatternPicture(int width, int height, int bitsPerPixel, HeaderForm form, bool topDown = false);

// The grey levels the loader must produce for a picture, row 0 at the top.
std::vector<std::vector<int>> ExpectedGrey(const BmpPicture& picture);

// A file in the test's temporary directory, removed on destruction.
class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& bytes);
    TempFile();  // a path with no file behind it
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }
    std::vector<uint8_t> Contents() const;

private:
    std::string path_;
};

// A grey image of room width × height with its row pointers; rows are
// separate allocations so that overruns show under the sanitizers.
struct GreyImage {
    GreyImage(int width, int height, uint8_t fill = 0);
    int width;
    int height;
    std::vector<std::vector<unsigned char>> pixels;
    std::vector<unsigned char*> rows;
    unsigned char** data() { return rows.data(); }
};

}  // namespace tooltest
