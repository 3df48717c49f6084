/*
 * Checks the sample pictures the demo generates. It checks their names and bit depths, and that
 * each one written as a BMP reads back through ReadSampleBmp with the expected grey levels. It
 * also checks that the 69-bar four-state letters carry their fields under a valid Reed-Solomon
 * code. Samples() builds the list once and shares it between tests. TripleValue and FieldsOf
 * decode the letters back into fields without the encoder, so the round trip compares against the
 * input.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "common/reed_solomon.h"
#include "demo_samples.h"
#include "four_state_69.h"
#include "sample_names.h"
#include "sample_bmp_reader.h"
#include "tools/bmp_fixture.h"

namespace {

// The list is built on first use and kept for the test program's life, so DemoSamples runs once.
const std::vector<symdemo::SampleImage>& Samples() {
    static const std::vector<symdemo::SampleImage> samples = symdemo::DemoSamples();
    return samples;
}

TEST(DemoSamples, TwelveFilesWithTheDemosNamesInAMixOfDepths) {
    std::vector<std::string> names;
    std::set<int> depths;
    for (const auto& sample : Samples()) {
        names.push_back(sample.fileName);
        depths.insert(sample.bitsPerPixel);
    }
    EXPECT_EQ(names, std::vector<std::string>(std::begin(symdemo::kSampleNames), std::end(symdemo::kSampleNames)));
    EXPECT_EQ(depths, (std::set<int>{1, 8, 24}));
}

// Each file as written reads back with symdemo's reader: grey levels at 8
// and 24 bits, black and white at 1 bit.
TEST(DemoSamples, FilesReadBackAsTheirPictures) {
    for (const auto& sample : Samples()) {
        const symdemo::RgbPicture& picture = sample.picture;
        // Sizes are checked first because the grey buffer below is allocated at the picture's
        // size.
        ASSERT_LE(picture.width, 4000);
        ASSERT_LE(picture.height, 4000);
        tooltest::TempFile file(symdemo::EncodeBmp(picture, sample.bitsPerPixel));
        tooltest::GreyImage image(picture.width, picture.height);
        int width = picture.width, height = picture.height;
        ASSERT_EQ(symdemo::ReadSampleBmp(file.path(), image.data(), &height, &width), 0) << sample.fileName;
        int dark = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int grey = picture.Grey(x, y);
                // At 1 bit the expected value is thresholded at 128: grey 127 reads back as 0 and
                // grey 128 as 255.
                const int expected = sample.bitsPerPixel == 1 ? (grey >= 128 ? 255 : 0) : grey;
                ASSERT_EQ(image.pixels[y][x], expected) << sample.fileName << " (" << x << ", " << y << ")";
                dark += grey < 128;
            }
        }
        // More than a twentieth of the pixels must be dark, for example over 500 of a 100×100
        // picture, so no sample is blank.
        EXPECT_GT(dark, width * height / 20) << sample.fileName << " shows a symbol";
    }
}

// The 6-bit value of triple t (bars 3t .. 3t + 2).
int TripleValue(const std::string& letters, int t) {
    int value = 0;
    // Each letter's index in "FADT" gives two bits, first letter highest. For example "ADT" is 1,
    // 2, 3, which is 0b011011 = 27.
    for (int i = 0; i < 3; ++i) value = value << 2 | static_cast<int>(std::string("FADT").find(letters[3 * t + i]));
    return value;
}

// The fields as the decoder reads them back from the letters.
std::array<uint32_t, 9> FieldsOf(const std::string& letters) {
    std::vector<int> bits;
    // Triples 1-4, then 18-21, then 5-9 give 13 six-bit groups (78 bits), most significant bit
    // first. The bits are then dealt out into fields of the widths in kFourState69FieldBits.
    for (int t : {1, 2, 3, 4, 18, 19, 20, 21, 5, 6, 7, 8, 9})
        for (int b = 5; b >= 0; --b) bits.push_back(TripleValue(letters, t) >> b & 1);
    std::array<uint32_t, 9> fields{};
    size_t next = 0;
    for (size_t f = 0; f < fields.size(); ++f)
        for (int b = 0; b < symdemo::kFourState69FieldBits[f]; ++b) fields[f] = fields[f] << 1 | bits[next++];
    return fields;
}

TEST(FourState69, LettersCarryTheFieldsBetweenStartAndStopUnderAValidCode) {
    // 127, 131071 and 1073741823 are all-ones values of 7, 17 and 30 bits, so every one of their
    // bits is set.
    const std::array<uint32_t, 9> fields = {127, 0, 15, 31, 1, 131071, 1, 3, 1073741823};
    const std::string letters = symdemo::FourState69Letters(fields);
    ASSERT_EQ(letters.size(), 69u);
    EXPECT_EQ(letters.substr(0, 3), "FAT");
    EXPECT_EQ(letters.substr(66), "TAF");
    EXPECT_EQ(letters.find_first_not_of("FADT"), std::string::npos);
    EXPECT_EQ(FieldsOf(letters), fields);

    // The Reed-Solomon word, lowest coefficient first: triples 17 .. 10, then
    // the data triples from the last (9) to the first (0).
    std::vector<uint8_t> word;
    // There are 23 symbols in all, and triples 22 down to 18 sit between 5 and 4 in this word.
    for (int t : {17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 22, 21, 20, 19, 18, 4, 3, 2, 1, 0})
        word.push_back(static_cast<uint8_t>(TripleValue(letters, t)));
    // The test expects 0 from the decoder for the whole 23-symbol word.
    EXPECT_EQ(symdec::RsDecodeFourState(15, 8, word.data(), nullptr), 0);
}

}  // namespace
