/*
 * Tests the 8-bit grey BMP writer through qorvix_SaveBmp. One case compares a 5 × 2 image with a
 * file spelt out byte by byte, both on disk and on standard output. Others save random images of
 * several widths, check the file length and load them back with qorvix_LoadBmp. The rest check
 * that a path that cannot be created, a device that refuses writes, and sizes the format cannot
 * hold all return 1, and that a refused size creates no file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "qorvixTools.h"
#include "tools/bmp_fixture.h"

namespace {

using namespace tooltest;

// A 5 × 2 picture: top row 10..14, bottom row 200..204.
GreyImage FiveByTwo() {
    // Row 0 is the picture's top row, so the top row holds 10..14 and the bottom row 200..204.
    GreyImage image(5, 2);
    for (int x = 0; x < 5; ++x) {
        image.pixels[0][x] = static_cast<unsigned char>(10 + x);
        image.pixels[1][x] = static_cast<unsigned char>(200 + x);
    }
    return image;
}

// The file of FiveByTwo, spelt out byte by byte.
std::vector<uint8_t> FiveByTwoFile() {
    // Length 1094 is the 1078 bytes of headers and palette plus two rows of 8 bytes: width 5 is
    // padded up to the next multiple of 4.
    std::vector<uint8_t> bytes{
        'B', 'M', 0x46, 0x04, 0, 0,  // file size 1094
        0, 0, 0, 0,                  // reserved
        0x36, 0x04, 0, 0,            // data offset 1078
        40, 0, 0, 0,                 // information header size
        5, 0, 0, 0,                  // width
        2, 0, 0, 0,                  // height: bottom-up
        1, 0, 8, 0,                  // planes, bits per pixel
        0, 0, 0, 0,                  // compression
        16, 0, 0, 0,                 // image size 8 × 2
        0, 0, 0, 0, 0, 0, 0, 0,      // resolution
        0, 1, 0, 0,                  // colours used 256
        0, 0, 0, 0,                  // important colours
    };
    // Each palette entry stores blue, green and red as the same level, then a zero reserved byte,
    // so index i means grey i.
    for (int level = 0; level < 256; ++level) bytes.insert(bytes.end(), {uint8_t(level), uint8_t(level), uint8_t(level), 0});
    // The height is positive, so the bottom picture row is stored first; three zero bytes pad each
    // 5-byte row to 8.
    bytes.insert(bytes.end(), {200, 201, 202, 203, 204, 0, 0, 0});  // bottom row first
    bytes.insert(bytes.end(), {10, 11, 12, 13, 14, 0, 0, 0});
    return bytes;
}

TEST(SaveBmp, FiveByTwoImageGivesTheExactFile) {
    GreyImage image = FiveByTwo();
    TempFile file;
    ASSERT_EQ(qorvix_SaveBmp(file.path(), image.data(), 5, 2), 0);
    const std::vector<uint8_t> written = file.Contents();
    EXPECT_EQ(written.size(), 1094u);
    EXPECT_EQ(written, FiveByTwoFile());
}

TEST(SaveBmp, NullPathWritesTheFileToStandardOutput) {
    GreyImage image = FiveByTwo();
    // The expected file contains byte 10, both as a pixel and in the palette, so any newline
    // translation on standard output would break the comparison.
    testing::internal::CaptureStdout();
    const int result = qorvix_SaveBmp(nullptr, image.data(), 5, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    const std::vector<uint8_t> expected = FiveByTwoFile();
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected);
}

TEST(SaveBmp, SavedImagesLoadBackUnchanged) {
    std::mt19937 random(7);
    for (int width : {1, 2, 3, 4, 7, 8, 13}) {
        // Heights come out as 2, 3, 4, 1, 4, 1 and 2. The widths give row paddings of 3, 2, 1 and
        // 0 bytes.
        const int height = 1 + width % 4;
        GreyImage image(width, height);
        for (auto& row : image.pixels)
            for (auto& pixel : row) pixel = static_cast<unsigned char>(random());
        TempFile file;
        ASSERT_EQ(qorvix_SaveBmp(file.path(), image.data(), width, height), 0);
        // For example, width 7 and height 4 give (7 + 3) / 4 * 4 = 8 bytes per row, so 1078 + 32 =
        // 1110 bytes.
        EXPECT_EQ(file.Contents().size(), 1078u + (width + 3) / 4 * 4 * height);

        GreyImage loaded(width, height);
        int loadedWidth = width, loadedHeight = height;
        ASSERT_EQ(qorvix_LoadBmp(file.path(), loaded.data(), &loadedWidth, &loadedHeight), 0);
        EXPECT_EQ(loaded.pixels, image.pixels) << "width " << width;
    }
}

TEST(SaveBmp, FileThatCannotBeCreatedIsReported) {
    GreyImage image = FiveByTwo();
    // The directory does not exist, so the file cannot be opened for writing.
    const std::string path = testing::TempDir() + "no_such_directory/out.bmp";
    testing::internal::CaptureStderr();
    EXPECT_EQ(qorvix_SaveBmp(path.c_str(), image.data(), 5, 2), 1);
    // The message must match exactly, including the angle brackets and the trailing newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot create output file<" + path + ">.\n");
}

TEST(SaveBmp, FailedWriteIsReported) {
    // /dev/full can be opened, but writes to it fail, so the error has to surface from a write or
    // from the final flush and close.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that refuses writes";
    GreyImage image = FiveByTwo();
    EXPECT_EQ(qorvix_SaveBmp("/dev/full", image.data(), 5, 2), 1);
}

TEST(SaveBmp, ImagesThatCannotBeStoredAreRefusedWithoutCreatingAFile) {
    GreyImage image = FiveByTwo();
    const struct {
        unsigned char** rows;
        int width;
        int height;
    } refused[] = {
        {nullptr, 5, 2},
        {image.data(), 0, 2},
        {image.data(), 5, 0},
        {image.data(), -5, 2},
        {image.data(), 5, -2},
        {image.data(), INT_MAX, 2},         // row length overflows 32 bits
        {image.data(), 65536, 65536},       // file of 4 GiB
    };
    // Each case, including null rows, must be refused before anything is opened; the exists check
    // proves that no file was created.
    for (const auto& r : refused) {
        TempFile file;
        EXPECT_EQ(qorvix_SaveBmp(file.path(), r.rows, r.width, r.height), 1) << r.width << " x " << r.height;
        EXPECT_FALSE(std::filesystem::exists(file.path()));
    }
}

}  // namespace
