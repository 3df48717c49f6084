/*
 * Tests the symscan input side. LoadGreyImage turns BMP, PGM and PNG files into a grey image or an
 * error message, and ImageFiles expands folders into image paths. Load wraps LoadGreyImage so each
 * test gets the success flag, image and error together. PngBytes encodes pixels to PNG in memory
 * through stb's callback writer. BMP cases reuse the tooltest fixture, and the error cases check
 * the exact message text.
 */
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/program_run.h"
#include "image_input.h"
#include "tools/bmp_fixture.h"

namespace {

namespace fs = std::filesystem;
using tooltest::TempFile;

// Writes a file into `folder`; returns its path.
std::string AddFile(const demotest::TempDirectory& folder, const std::string& name) {
    // The file gets one byte 'x', so it exists but holds no image.
    const std::string path = folder.Path() + "/" + name;
    std::ofstream(path, std::ios::binary).put('x');
    return path;
}

std::vector<uint8_t> PngBytes(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct Loaded {
    bool ok;
    symscan::GreyImage image;
    std::string error;
};

Loaded Load(const std::string& path) {
    Loaded loaded{false, {}, {}};
    loaded.ok = symscan::LoadGreyImage(path, &loaded.image, &loaded.error);
    return loaded;
}

std::vector<unsigned char> PixelsOf(Loaded& loaded) { return loaded.image.Pixels(); }

TEST(SymscanInput, BmpFilesGoThroughTheToolsLoader) {
    const auto picture = tooltest::PatternPicture(7, 3, 24, tooltest::HeaderForm::kWindows, true);
    TempFile file(tooltest::EncodeBmp(picture));
    Loaded loaded = Load(file.path());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.image.Width(), 7);
    ASSERT_EQ(loaded.image.Height(), 3);
    const auto expected = tooltest::ExpectedGrey(picture);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(loaded.image.Rows()[y][x], expected[y][x]);
}

TEST(SymscanInput, PgmAndPngAreRead) {
    // A header, a comment line, a 3×2 size and maxval 255, then six raw bytes. The explicit length
    // 6 keeps the leading zero byte in the string.
    TempFile pgm(Bytes(std::string("P5\n# grey\n3 2\n255\n") + std::string("\x00\x10\x20\x30\x40\xFF", 6)));
    Loaded fromPgm = Load(pgm.path());
    ASSERT_TRUE(fromPgm.ok) << fromPgm.error;
    EXPECT_EQ(PixelsOf(fromPgm), (std::vector<unsigned char>{0x00, 0x10, 0x20, 0x30, 0x40, 0xFF}));

    TempFile png(PngBytes(2, 2, 1, {1, 2, 3, 250}));
    Loaded fromPng = Load(png.path());
    ASSERT_TRUE(fromPng.ok) << fromPng.error;
    EXPECT_EQ(PixelsOf(fromPng), (std::vector<unsigned char>{1, 2, 3, 250}));

    // Colour becomes grey: white stays white, black black.
    TempFile colour(PngBytes(2, 1, 3, {255, 255, 255, 0, 0, 0}));
    Loaded fromColour = Load(colour.path());
    ASSERT_TRUE(fromColour.ok) << fromColour.error;
    EXPECT_EQ(PixelsOf(fromColour), (std::vector<unsigned char>{255, 0}));
}

TEST(SymscanInput, UnreadableFilesSayWhy) {
    TempFile missing;
    EXPECT_EQ(Load(missing.path()).error, "cannot open it: No such file or directory");

    TempFile garbage(Bytes("this is no image at all"));
    EXPECT_EQ(Load(garbage.path()).error.rfind("not a readable image (", 0), 0u);

    TempFile empty(std::vector<uint8_t>{});
    EXPECT_FALSE(Load(empty.path()).ok);

    std::vector<uint8_t> bmp = tooltest::EncodeBmp(tooltest::PatternPicture(4, 4, 8, tooltest::HeaderForm::kWindows));
    std::vector<uint8_t> rle = bmp;
    // Offset 30 is the info header's compression field.
    tooltest::PutU32(rle, 30, 1);  // run-length compression
    TempFile compressed(rle);
    EXPECT_EQ(Load(compressed.path()).error, "compressed BMP files are not supported");

    std::vector<uint8_t> cut(bmp.begin(), bmp.end() - 3);
    TempFile truncated(cut);
    EXPECT_EQ(Load(truncated.path()).error, "truncated or corrupt BMP file");

    std::vector<uint8_t> huge = bmp;
    tooltest::PutU32(huge, tooltest::field::kWidth, 40000);
    TempFile tooWide(huge);
    // 40000 is beyond the 30000-pixel limit quoted in the message.
    EXPECT_EQ(Load(tooWide.path()).error, "image size out of range (1 to 30000 pixels each way)");
}

TEST(SymscanInput, FoldersExpandToTheImageFilesInThemAndTheirSubfoldersInPathOrder) {
    const demotest::TempDirectory folder("symscan_inputs");
    const std::string b = AddFile(folder, "B.BMP");
    const std::string a = AddFile(folder, "a.png");
    const std::string c = AddFile(folder, "c.JPeg");
    AddFile(folder, "notes.txt");
    fs::create_directories(fs::path(folder.Path()) / "sub.png");
    const std::string nested = AddFile(folder, "sub.png/d.pgm");
    const std::string text = AddFile(folder, "explicit.txt");

    // Files are kept by image extension regardless of case (.BMP, .JPeg), and notes.txt is
    // dropped. The folder sub.png is searched rather than taken as a file. Order is by full path,
    // where 'B' sorts before 'a'.
    EXPECT_EQ(symscan::ImageFiles({folder.Path()}), (std::vector<std::string>{b, a, c, nested}));
    // Files named on the command line are taken whatever their names.
    EXPECT_EQ(symscan::ImageFiles({text, "no/such/file.png"}), (std::vector<std::string>{text, "no/such/file.png"}));
}

}  // namespace
