// The exported Data Matrix interface: lifecycle, option sanitising, the
// option-set registry, handle checks and the records of an empty decode.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "datamatrix/decoder_context.h"
#include "datamatrix/grading.h"
#include "symdec64.h"

// Fills offsets with 29 field offsets and size with a structure size, computed where the function
// is defined; the layout test compares them against fixed numbers.
extern "C" void DmResultOffsetsFromC(size_t* offsets, size_t* size);

// Huge requested sizes must come back as failed allocations, also under
// AddressSanitizer, and quickly (as on a machine with 4 GB to spare).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=4096"; }

namespace {

// A test image of one grey level whose rows hold one pointer per row into the contiguous pixels
// buffer, the row-pointer form DecodeDM_Bits takes; pixels is declared before rows, so it is
// filled first and never resized afterwards, which keeps the row pointers valid.
struct Image {
    int height;
    int width;
    std::vector<unsigned char> pixels;
    std::vector<unsigned char*> rows;

    Image(int h, int w, unsigned char grey) : height(h), width(w), pixels(static_cast<size_t>(h * w), grey) {
        for (int r = 0; r < h; ++r) rows.push_back(pixels.data() + static_cast<size_t>(r * w));
    }
    int Decode(DmOptionSet* set) { return DecodeDM_Bits(set, height, width, rows.data()); }
};

class DmInterface : public ::testing::Test {
protected:
    // Every fixture test gets a decoder for 200 rows by 300 columns: OptionsAreSanitised expects
    // halfImage of 200 * 300 / 4 = 15000 bytes, and RefusedImagesLeaveNothingDecoded treats 201
    // rows or 301 columns as too large.
    void SetUp() override { decoder = Connect_DM_Decoder(200, 300); }
    // Disconnect takes the handle's address so it can clear it; any sets a test leaves undeleted
    // are freed here.
    void TearDown() override {
        Disconnect_DM_Decoder(&decoder);
        EXPECT_EQ(decoder, nullptr);
    }
    DmDecoder* decoder = nullptr;
};

TEST(DmResultLayout, OffsetsFromCTranslationUnit) {
    size_t offsets[29];
    size_t size = 0;
    DmResultOffsetsFromC(offsets, &size);
    // The first field takes 32 bytes, the next two 8 each and every later one 4, so the last field
    // at 148 ends at the expected size of 152.
    const size_t expected[29] = {0,  32, 40, 48,  52,  56,  60,  64,  68,  72,  76,  80,  84,  88, 92,
                                 96, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 144, 148};
    EXPECT_EQ(size, 152u);
    for (int i = 0; i < 29; ++i) EXPECT_EQ(offsets[i], expected[i]) << "field " << i;
}

TEST_F(DmInterface, OptionsAreSanitised) {
    struct Case {
        DmOptions given;
        DmOptions expected;
    };
    // Traced per field: the first goes 0 to 1 and 1000 to 400, the third 0 or 4 to 1 while 3
    // stays, the fifth 70000 or -1 to 0 while 65535 stays, and the seventh and eighth keep 9 but
    // turn -5 and -1 into 0; the third case, all in range, comes back unchanged.
    const Case cases[] = {
        {{0, 7, 0, -1, 70000, 4, -5, -1, 2}, {1, 3, 1, 0, 0, 0, 0, 0, 0}},
        {{1000, 0, 4, 7, -1, -1, 9, 9, -1}, {400, 3, 1, 0, 0, 0, 9, 9, 0}},
        {{5, 2, 3, 6, 65535, 3, 1, 6, 1}, {5, 2, 3, 6, 65535, 3, 1, 6, 1}},
    };
    for (const Case& c : cases) {
        DmOptionSet* set = Create_DM_Options(decoder, &c.given);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(std::memcmp(&set->options, &c.expected, sizeof(DmOptions)), 0);
        EXPECT_EQ(set->results.size(), static_cast<size_t>(c.expected.maxSymbols));
        // The text buffer gets 3200 bytes per symbol for at most 10 symbols, so 400 symbols still
        // take 32000 bytes.
        EXPECT_EQ(set->text.size(), static_cast<size_t>(std::min(c.expected.maxSymbols, 10) * 3200));
        const bool half = c.expected.searchMethod == 1 || c.expected.searchMethod == 3;
        // Only search methods 1 and 3 get the quarter-size half image.
        EXPECT_EQ(set->halfImage.size(), half ? 200u * 300u / 4u : 0u);
        Delete_DM_Options(&set);
        EXPECT_EQ(set, nullptr);
    }
    // The separate-argument form sanitises exactly like the record form; this set is not deleted
    // and is left to TearDown.
    DmOptionSet* set = Create_DM_OptionsP(decoder, 0, 7, 0, -1, 70000, 4, -5, -1, 2);
    ASSERT_NE(set, nullptr);
    const DmOptions expected{1, 3, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&set->options, &expected, sizeof(DmOptions)), 0);
    // The image record read as ints holds count, notDecoded and status in that order; before any
    // decode it is 0, 1, 0.
    const int* info = GetDM_ImageInfo(set);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[1], 1);
    EXPECT_EQ(info[2], 0);
}

// The separate-argument form stops at 32 registered sets; the record form
// goes on registering, so disconnecting frees every set (the leak checker
// of the sanitizer build verifies that).
TEST_F(DmInterface, RegistryLimitsOnlyTheSeparateArgumentForm) {
    std::vector<DmOptionSet*> sets;
    for (int i = 0; i < 32; ++i) sets.push_back(Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 0, 0));
    for (DmOptionSet* set : sets) ASSERT_NE(set, nullptr);
    EXPECT_EQ(Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 0, 0), nullptr);

    const DmOptions options{1, 3, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 40; ++i) ASSERT_NE(Create_DM_Options(decoder, &options), nullptr);
    // 32 sets from the separate-argument form plus 40 from the record form.
    EXPECT_EQ(decoder->registered, 72u);

    // Deleting a set removes it from the registry.
    Delete_DM_Options(&sets[5]);
    EXPECT_EQ(decoder->registered, 71u);
    // The registry closes the gap, so every later entry moves down one place.
    EXPECT_EQ(decoder->registry[5], sets[6]);
}

TEST_F(DmInterface, RegistryBelowLimitAcceptsSeparateArgumentFormAgain) {
    std::vector<DmOptionSet*> sets;
    for (int i = 0; i < 32; ++i) sets.push_back(Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 0, 0));
    // Deleting one of the 32 brings the count back under the limit.
    Delete_DM_Options(&sets[0]);
    EXPECT_NE(Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 0, 0), nullptr);
}

TEST(DmInterfaceHandles, NullHandlesAreRefused) {
    Image image(40, 40, 200);
    // A null set gives -1, unlike a refused image, which gives 0.
    EXPECT_EQ(DecodeDM_Bits(nullptr, image.height, image.width, image.rows.data()), -1);
    EXPECT_EQ(GetDM_ImageInfo(nullptr), nullptr);
    EXPECT_EQ(GetDM_Info(nullptr, 0), nullptr);
    const DmOptions options{1, 3, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Create_DM_Options(nullptr, &options), nullptr);
    EXPECT_EQ(Create_DM_OptionsP(nullptr, 1, 3, 1, 0, 0, 0, 0, 0, 0), nullptr);
    DmOptionSet* noSet = nullptr;
    // A null pointer and a pointer to a null handle are both accepted, for sets and decoders
    // alike.
    Delete_DM_Options(&noSet);
    Delete_DM_Options(nullptr);
    DmDecoder* noDecoder = nullptr;
    Disconnect_DM_Decoder(&noDecoder);
    Disconnect_DM_Decoder(nullptr);

    DmDecoder* decoder = Connect_DM_Decoder(40, 40);
    EXPECT_EQ(Create_DM_Options(decoder, nullptr), nullptr);
    Disconnect_DM_Decoder(&decoder);
}

TEST(DmInterfaceHandles, FailedAllocationIsReportedAndGivesNull) {
    testing::internal::CaptureStdout();
    DmDecoder* decoder = Connect_DM_Decoder(INT_MAX, 1000);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(decoder, nullptr);
    EXPECT_NE(output.find("FAILED ALLOC!\n"), std::string::npos);
    // The message may be printed more than once, so the output must be whole repetitions of the
    // 14-character line.
    EXPECT_EQ(output.size() % std::strlen("FAILED ALLOC!\n"), 0u);

    // Negative sizes count as 0: the decoder works and refuses every image.
    decoder = Connect_DM_Decoder(-5, -5);
    ASSERT_NE(decoder, nullptr);
    DmOptionSet* set = Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 3, 0, 0, 0);
    ASSERT_NE(set, nullptr);
    Image image(40, 40, 200);
    // An image of 40 x 40 exceeds a decoder of size 0, so it is refused with 0.
    EXPECT_EQ(image.Decode(set), 0);
    Disconnect_DM_Decoder(&decoder);
}

TEST_F(DmInterface, InfoIndexRules) {
    DmOptionSet* set = Create_DM_OptionsP(decoder, 3, 3, 1, 0, 0, 0, 0, 0, 0);
    // A negative index is read as 0, and record 0 is returned even though count is still 0.
    EXPECT_EQ(GetDM_Info(set, -5), &set->results[0]);
    EXPECT_EQ(GetDM_Info(set, 0), &set->results[0]);
    EXPECT_EQ(GetDM_Info(set, 1), nullptr);
    // With count 2, index 1 becomes valid and index 2 is past the end.
    set->info.count = 2;
    EXPECT_EQ(GetDM_Info(set, 1), &set->results[1]);
    EXPECT_EQ(GetDM_Info(set, 2), nullptr);
}

TEST_F(DmInterface, RefusedImagesLeaveNothingDecoded) {
    DmOptionSet* set = Create_DM_OptionsP(decoder, 1, 3, 1, 0, 0, 0, 0, 0, 0);
    Image fits(200, 300, 255);
    Image taller(201, 300, 255);
    Image wider(200, 301, 255);
    std::vector<unsigned char*> withNullRow = fits.rows;
    withNullRow[17] = nullptr;
    // The record starts out non-empty so the test can see that a refused image resets it to count
    // 0 and notDecoded 1.
    set->info = {5, 0, 0};
    EXPECT_EQ(taller.Decode(set), 0);
    EXPECT_EQ(GetDM_ImageInfo(set)[0], 0);
    EXPECT_EQ(GetDM_ImageInfo(set)[1], 1);
    EXPECT_EQ(wider.Decode(set), 0);
    // Zero height, negative width, a null row array and a single null row among 200 are each
    // refused in the same way.
    EXPECT_EQ(DecodeDM_Bits(set, 0, 300, fits.rows.data()), 0);
    EXPECT_EQ(DecodeDM_Bits(set, 200, -1, fits.rows.data()), 0);
    EXPECT_EQ(DecodeDM_Bits(set, 200, 300, nullptr), 0);
    EXPECT_EQ(DecodeDM_Bits(set, 200, 300, withNullRow.data()), 0);
    EXPECT_EQ(GetDM_ImageInfo(set)[0], 0);
    EXPECT_EQ(GetDM_ImageInfo(set)[1], 1);
}

TEST_F(DmInterface, BlankImageGivesEmptyRecordZero) {
    for (int gradingMask : {0, 15}) {
        DmOptionSet* set = Create_DM_OptionsP(decoder, 2, 3, 3, 6, gradingMask, 3, 0, 0, 1);
        Image blank(200, 300, 128);
        EXPECT_EQ(blank.Decode(set), 0);
        const DmImageInfo* info = reinterpret_cast<const DmImageInfo*>(GetDM_ImageInfo(set));
        EXPECT_EQ(info->count, 0);
        EXPECT_EQ(info->notDecoded, 1);
        EXPECT_EQ(info->status, 0);
        const DmResult* record = GetDM_Info(set, 0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->decodeStatus, -1);
        for (float corner : record->corners) EXPECT_EQ(corner, 0.0f);
        EXPECT_EQ(record->rows, 0);
        EXPECT_EQ(record->columns, 0);
        EXPECT_EQ(record->length, 0);
        EXPECT_STREQ(record->text, "");
        // The empty text sits right after the characters N/A in its buffer, with text pointing at
        // the terminator.
        EXPECT_EQ(std::memcmp(record->text - 3, "N/A", 3), 0);
        EXPECT_EQ(record->decodeGrade, 0);
        EXPECT_EQ(record->overallGrade, 0);
        EXPECT_EQ(record->symbolContrast, 0.0f);
        EXPECT_EQ(record->axialNonUniformity, -1.0f);
        EXPECT_EQ(record->unusedErrorCorrection, -1.0f);
        EXPECT_EQ(record->unusedErrorCorrectionGrade, symdec::dm::MinusOnePattern());
        EXPECT_EQ(record->fixedPatternDamageGrade, -1.0f);
        EXPECT_EQ(record->modulationGrade, -1.0f);
        Delete_DM_Options(&set);
    }
}

}  // namespace
