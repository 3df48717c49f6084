/*
 * Tests RunSample, which loads one BMP path into a DemoImage and offers it to the decoders of a
 * DecoderList through a callback. It prints the outcome and time to a captured file and updates
 * DemoCounters. The callback gets the slot, the height, the width and the row pointers, and
 * returns whether it decoded. The tests cover a missing file and a file too large for the image.
 * They also check the order of attempts, that each attempt sees fresh pixels, and that the
 * successful slot becomes the list's head.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "demo/captured_output.h"
#include "sample_run.h"
#include "tools/bmp_fixture.h"

namespace {

using demotest::CapturedOutput;
using symdemo::DecoderSlot;

// An 8-bit pattern BMP of the given size, returned as bytes.
std::vector<uint8_t> EightBitFile(int width, int height) {
    return tooltest::EncodeBmp(tooltest::PatternPicture(width, height, 8, tooltest::HeaderForm::kWindows));
}

TEST(SampleRun, MissingFileIsReportedWithItsCodeAndNotCounted) {
    tooltest::TempFile missing;
    symdemo::DemoImage image(16, 16);
    symdemo::DecoderList decoders = symdemo::DemoDecoderList({});
    symdemo::DemoCounters counters;
    int attempts = 0;
    CapturedOutput out;
    symdemo::RunSample(out.file(), missing.path(), image, decoders,
                       [&](const DecoderSlot&, int, int, unsigned char**) { return ++attempts, false; }, counters);
    // The missing file prints -100 with no time line, and neither images nor time are counted.
    EXPECT_EQ(out.Text(), "\n" + std::string(missing.path()) + " ResLoadBMP == -100 \n");
    EXPECT_EQ(attempts, 0);
    EXPECT_EQ(counters.imagesLoaded, 0);
    EXPECT_EQ(counters.totalMilliseconds, 0.0);
}

TEST(SampleRun, FileLargerThanTheBufferIsNotLoaded) {
    // 17 columns exceed the 16-wide image by one, and the reader's -5 is printed.
    tooltest::TempFile file(EightBitFile(17, 4));
    symdemo::DemoImage image(16, 16);
    symdemo::DecoderList decoders = symdemo::DemoDecoderList({});
    symdemo::DemoCounters counters;
    CapturedOutput out;
    symdemo::RunSample(out.file(), file.path(), image, decoders,
                       [](const DecoderSlot&, int, int, unsigned char**) { return false; }, counters);
    EXPECT_EQ(out.Text(), "\n" + std::string(file.path()) + " ResLoadBMP == -5 \n");
}

// Every attempt sees the loaded image, whatever the previous attempt did to
// the pixels; the decoding slot moves to the front and the time is printed.
TEST(SampleRun, EveryAttemptSeesThePristineImage) {
    const tooltest::BmpPicture picture = tooltest::PatternPicture(7, 5, 8, tooltest::HeaderForm::kWindows);
    tooltest::TempFile file(tooltest::EncodeBmp(picture));
    const auto expected = tooltest::ExpectedGrey(picture);

    symdemo::DemoImage image(16, 16);
    symdemo::DecoderList decoders = symdemo::DemoDecoderList({});
    symdemo::DemoCounters counters;
    std::vector<char> kinds;
    CapturedOutput out;
    symdemo::RunSample(
        out.file(), file.path(), image, decoders,
        [&](const DecoderSlot& slot, int height, int width, unsigned char** rows) {
            kinds.push_back(slot.kind);
            EXPECT_EQ(height, 5);
            EXPECT_EQ(width, 7);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    EXPECT_EQ(rows[y][x], expected[y][x]) << "attempt " << kinds.size();
                    rows[y][x] = static_cast<unsigned char>(255 - rows[y][x]);  // as a decoder may
                }
            }
            // Only the 'P' slot succeeds, so each earlier attempt must still get the unaltered
            // pixels after the previous one inverted them.
            return slot.kind == 'P';
        },
        counters);
    EXPECT_EQ(kinds, (std::vector<char>{'L', 'D', 'Q', 'L', 'L', 'P'}));
    EXPECT_EQ(decoders.Slot(decoders.Head()).kind, 'P');
    EXPECT_EQ(counters.imagesLoaded, 1);
    EXPECT_GE(counters.totalMilliseconds, 0.0);
    const std::string text = out.Text();
    const std::string start = "\n" + std::string(file.path()) + " ,  time=";
    ASSERT_EQ(text.substr(0, start.size()), start);
    // The time has two decimals and may be padded with spaces.
    EXPECT_TRUE(std::regex_match(text.substr(start.size()), std::regex(" *[0-9]+\\.[0-9]{2}"))) << text;
}

}  // namespace
