// Handles, records and statuses of the exported functions, and the handling
// of bad arguments and failed allocations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "aztec/aztec_test_support.h"
#include "aztec/option_set.h"

namespace aztest {
namespace {

// Renders the symbol with default placement apart from module size. A sizeOption of 0 is passed to
// EncodeAztec unchanged.
symtest::Scene RenderSymbol(const std::string& data, double moduleSize = 4.0, int sizeOption = 0) {
    symtest::Placement at;
    at.moduleSize = moduleSize;
    return symtest::Render(EncodeAztec(data, sizeOption), at);
}

// A height or width below one gives null, and 1 by 1 is the smallest size accepted.
TEST(AztecInterface, ConnectRejectsSizesBelowOne) {
    EXPECT_EQ(Connect_AZ_Decoder(0, 100), nullptr);
    EXPECT_EQ(Connect_AZ_Decoder(100, -1), nullptr);
    AzDecoder* decoder = Connect_AZ_Decoder(1, 1);
    ASSERT_NE(decoder, nullptr);
    // The decoder handle begins with a 64-bit magic value, read here by copying its first 8 bytes.
    uint64_t magic;
    std::memcpy(&magic, decoder, sizeof magic);
    EXPECT_EQ(magic, SYMDEC64_AZTEC_DECODER_MAGIC);
    // Disconnect takes the address of the handle variable and clears that variable.
    Disconnect_AZ_Decoder(&decoder);
    EXPECT_EQ(decoder, nullptr);
}

TEST(AztecInterface, CreateNeedsAValidDecoder) {
    const AzOptions options{};
    EXPECT_EQ(Create_AZ_Options(nullptr, &options), nullptr);
    // A block headed by the option-set magic is refused, so Create checks for the decoder magic
    // specifically.
    uint64_t notADecoder[2] = {SYMDEC64_AZTEC_OPTIONS_MAGIC, 0};
    EXPECT_EQ(Create_AZ_Options(reinterpret_cast<AzDecoder*>(notADecoder), &options), nullptr);
}

// A set that has never decoded reports 0 in the first info element and -1 in the second, and has
// no record.
TEST(AztecInterface, NewOptionSetReportsNothing) {
    AztecReader reader(64, 64);
    const int* info = Get_AZ_ImageInfo(reader.Set());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[1], -1);
    EXPECT_EQ(Get_AZ_Info(reader.Set(), 0), nullptr);
}

TEST(AztecInterface, InvalidOptionSetHandles) {
    std::vector<unsigned char> pixels(16, 255);
    std::vector<unsigned char*> rows = {pixels.data(), pixels.data() + 4, pixels.data() + 8, pixels.data() + 12};
    EXPECT_EQ(Decode_AZ_Bits(nullptr, 4, 4, rows.data()), -200);
    // A block headed by the decoder magic is not an option set: decoding it gives -200 and the
    // getters give null.
    uint64_t decoderMagic[8] = {SYMDEC64_AZTEC_DECODER_MAGIC};
    auto* wrong = reinterpret_cast<AzOptionSet*>(decoderMagic);
    EXPECT_EQ(Decode_AZ_Bits(wrong, 4, 4, rows.data()), -200);
    EXPECT_EQ(Get_AZ_ImageInfo(wrong), nullptr);
    EXPECT_EQ(Get_AZ_Info(wrong, 0), nullptr);
    EXPECT_EQ(Get_AZ_ImageInfo(nullptr), nullptr);
    Delete_AZ_Options(nullptr);
    // The variable holding the invalid handle is left unchanged.
    Delete_AZ_Options(reinterpret_cast<AzOptionSet**>(&wrong));  // a variable holding an invalid handle
    EXPECT_EQ(wrong, reinterpret_cast<AzOptionSet*>(decoderMagic));
    Disconnect_AZ_Decoder(nullptr);
}

// Both calling forms: the handle itself and the address of the variable
// holding it. Leak checking in the sanitizer build confirms the frees.
TEST(AztecInterface, DeleteAndDisconnectTakeTheHandleOrItsAddress) {
    AzDecoder* decoder = Connect_AZ_Decoder(32, 32);
    AzOptionSet* first = Create_AZ_Options(decoder, nullptr);
    AzOptionSet* second = Create_AZ_Options(decoder, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Delete_AZ_Options also accepts the handle itself, cast to the pointer-to-handle type.
    Delete_AZ_Options(reinterpret_cast<AzOptionSet**>(first));  // the handle itself
    Delete_AZ_Options(&second);
    EXPECT_EQ(second, nullptr);
    Delete_AZ_Options(&second);  // a null variable is ignored
    // This is the same direct form for the decoder. Only a copy of the handle is passed, so the
    // variable keeps its value.
    Disconnect_AZ_Decoder(reinterpret_cast<AzDecoder**>(decoder));
}

TEST(AztecInterface, BadImageArgumentsGiveMinusOne) {
    AztecReader reader(64, 64);
    std::vector<unsigned char> pixels(64 * 64, 255);
    std::vector<unsigned char*> rows(64);
    for (int r = 0; r < 64; ++r) rows[static_cast<size_t>(r)] = pixels.data() + r * 64;
    unsigned char** noRows = nullptr;
    // Zero height, negative width and a null row array each give -1 for both result and status,
    // and no records.
    for (auto [h, w, p] : {std::tuple{0, 64, rows.data()}, std::tuple{64, -3, rows.data()}, std::tuple{64, 64, noRows}}) {
        const auto o = reader.Read(h, w, p);
        EXPECT_EQ(o.result, -1);
        EXPECT_EQ(o.status, -1);
        EXPECT_EQ(o.count, 0);
    }
    rows[17] = nullptr;
    // One null row inside an otherwise valid row array is also rejected with -1.
    EXPECT_EQ(reader.Read(64, 64, rows.data()).result, -1);
}

TEST(AztecInterface, ResultRecordAndIndices) {
    symtest::Scene scene = RenderSymbol("RECORD TEST 42", 4.0, SizeOption(false, 2));
    AztecReader reader;
    const auto o = reader.Read(scene.image);
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.count, 1);
    // On success the result is 1, the count is 1 and the status is 0.
    EXPECT_EQ(o.status, 0);
    const AzResult* r = o.record;
    ASSERT_NE(r, nullptr);
    // Index 1 yields the record the reader reports, while 2 and -1 give null.
    EXPECT_EQ(Get_AZ_Info(reader.Set(), 1), r);
    EXPECT_EQ(Get_AZ_Info(reader.Set(), 2), nullptr);
    EXPECT_EQ(Get_AZ_Info(reader.Set(), -1), nullptr);
    EXPECT_EQ(o.Text(), "RECORD TEST 42");
    // The text is followed by a terminating zero byte that is not counted in length.
    EXPECT_EQ(r->text[r->length], '\0');
    // A full-range symbol with 2 layers has side 2 * (7 + 2 * 2) + 1 = 23.
    EXPECT_EQ(r->size, 23);
    EXPECT_EQ(r->compact, 0);
    EXPECT_EQ(r->layers, 2);
    EXPECT_EQ(r->codewordBits, 6);
    // There are 48 codewords of 6 bits each.
    EXPECT_EQ(r->totalCodewords, 48);  // 288 bits
    EXPECT_GT(r->dataCodewords, 0);
    EXPECT_LT(r->dataCodewords, r->totalCodewords);
    EXPECT_EQ(r->correctedCount, 0);
    // Corners: module centres of (-h,-h), (-h,+h), (+h,+h), (+h,-h) as (row, column).
    const symtest::RenderedSymbol& truth = scene.symbols[0];
    const int last = r->size - 1;
    const int modules[4][2] = {{0, 0}, {last, 0}, {last, last}, {0, last}};  // (row, column) of the matrix
    for (int i = 0; i < 4; ++i) {
        const symtest::Point c = truth.ModuleCentre(modules[i][0], modules[i][1]);
        // Corners are stored as (row, column) pairs. Each is compared within one pixel with the
        // rendered module centre shifted back by half a pixel.
        EXPECT_NEAR(r->corners[2 * i], c.y - 0.5, 1.0) << "corner " << i;
        EXPECT_NEAR(r->corners[2 * i + 1], c.x - 0.5, 1.0) << "corner " << i;
    }

    // A failed decode clears the result.
    symtest::Image blank(200, 200, 240);
    const auto failed = reader.Read(blank);
    EXPECT_LT(failed.result, 0);
    EXPECT_EQ(failed.count, 0);
    // After the failed decode, index 0 no longer yields the earlier record.
    EXPECT_EQ(Get_AZ_Info(reader.Set(), 0), nullptr);
}

TEST(AztecInterface, ImagesLargerThanTheDecoderAreCropped) {
    symtest::Placement at;
    at.moduleSize = 3.0;
    at.centerX = 60;
    at.centerY = 60;
    symtest::Effects scene;
    scene.width = 400;
    scene.height = 300;
    symtest::Image image = symtest::Render(EncodeAztec("TOP LEFT"), at, scene).image;
    // The decoder is connected at 150 by 150 while the image is 400 by 300. The symbol centred at
    // (60, 60) lies inside the decoded top-left region, so it is read.
    AztecReader small(150, 150);
    const auto inside = small.Read(image);
    EXPECT_EQ(inside.result, 1);
    EXPECT_EQ(inside.Text(), "TOP LEFT");

    // With its centre at x = 300, the symbol lies outside the first 150 columns, so the decode
    // fails.
    at.centerX = 300;  // beyond the connected width
    image = symtest::Render(EncodeAztec("TOP LEFT"), at, scene).image;
    EXPECT_LT(small.Read(image).result, 0);
}

// Allocator failing from the n-th call on; blocks remain free()-able.
struct FailingAllocator {
    // Each call decrements the counter, so a value of 2 lets calls 1 and 2 succeed and fails call
    // 3 and every later one.
    static inline int remaining = 0;
    static void* Reallocate(void* p, size_t n) { return remaining-- > 0 ? std::realloc(p, n) : nullptr; }
};

TEST(AztecInterface, AllocationFailureInCreateLeavesNothingBehind) {
    AzDecoder* decoder = Connect_AZ_Decoder(100, 100);
    int allocations = 0;
    // Each round allows one more allocation than the last, until Create succeeds. In every earlier
    // round Create fails partway, and the leak check shows whether it freed what it had.
    for (;; ++allocations) {
        FailingAllocator::remaining = allocations;
        AzOptionSet* set = symdec::aztec::CreateOptionSet(decoder, nullptr, FailingAllocator::Reallocate);
        if (set != nullptr) {
            Delete_AZ_Options(&set);
            break;
        }
    }
    // Create needs at least two allocations.
    EXPECT_GT(allocations, 1);
    Disconnect_AZ_Decoder(&decoder);
}

TEST(AztecInterface, SizesThatOverflowAreRefused) {
    AzDecoder* decoder = Connect_AZ_Decoder(2147483647, 2147483647);
    ASSERT_NE(decoder, nullptr);
    // This allocator refuses any block over 2^32 bytes. An image of 2147483647 squared pixels
    // needs far more than that, so Create must return null.
    AzOptionSet* set = symdec::aztec::CreateOptionSet(decoder, nullptr, [](void* p, size_t n) -> void* {
        return n > (size_t{1} << 32) ? nullptr : std::realloc(p, n);
    });
    EXPECT_EQ(set, nullptr);
    Disconnect_AZ_Decoder(&decoder);
}

TEST(AztecInterface, TextAllocationFailureEndsTheDecode) {
    symtest::Scene scene = RenderSymbol("ALLOCATION");
    AzDecoder* decoder = Connect_AZ_Decoder(scene.image.Height(), scene.image.Width());
    // This allowance covers the allocations Create makes.
    FailingAllocator::remaining = 1000;
    AzOptionSet* set = symdec::aztec::CreateOptionSet(decoder, nullptr, FailingAllocator::Reallocate);
    ASSERT_NE(set, nullptr);
    FailingAllocator::remaining = 0;  // the text is the first block a decode allocates
    EXPECT_EQ(Decode_AZ_Bits(set, scene.image.Height(), scene.image.Width(), scene.image.Rows()), -1);
    // The failed decode leaves -1 in the second info element.
    EXPECT_EQ(Get_AZ_ImageInfo(set)[1], -1);
    FailingAllocator::remaining = 1000;
    // With allocations allowed again, the same set decodes the image, so the earlier failure left
    // it usable.
    EXPECT_EQ(Decode_AZ_Bits(set, scene.image.Height(), scene.image.Width(), scene.image.Rows()), 1);
    Delete_AZ_Options(&set);
    Disconnect_AZ_Decoder(&decoder);
}

}  // namespace
}  // namespace aztest
