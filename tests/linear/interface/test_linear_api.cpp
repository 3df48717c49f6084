// The linear family's exported interface: handles, option mapping and
// clamping, the lifecycle of option sets, and the records read after a
// decode.
#include <gtest/gtest.h>
#include <zint.h>

#include <vector>

#include "linear/interface/linear_context.h"
#include "linear/support/linear_decode.h"
#include "support/renderer.h"

namespace {

using lineartest::Decoder;
using namespace symdec::linear;

// Code 128 with 2-pixel modules and 20-module quiet zones, in a 400 by 120 scene.
symtest::Scene code128Scene(const std::string& data) {
    const auto symbol = symtest::Encode({.symbology = BARCODE_CODE128, .data = data, .height = 12.0f});
    return symtest::Render(symbol, {.moduleSize = 2.0, .quietZone = 20.0}, {.width = 400, .height = 120});
}

TEST(LinearApi, ConnectDecodesWithTheDefaults) {
    Decoder decoder;
    auto scene = code128Scene("defaults");
    const auto reads = decoder.Decode(scene.image);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "defaults");
    // With the defaults, the read comes back with identifier ]C0 and symbology number 1.
    EXPECT_EQ(reads[0].identifier, "]C0");
    EXPECT_EQ(reads[0].symbology, 1);
    // Grading is on by default: the decode grade of the reported read is 4.
    EXPECT_FLOAT_EQ(reads[0].record.grading.profile[0], 4.0f);
    // The grade at index 8 must also be filled in.
    EXPECT_GT(reads[0].record.grading.grades[8], 0.0f);
    const LinearImageInfo* info = GetL_ImageInfo(decoder.Handle());
    EXPECT_EQ(info->count, 1);
    EXPECT_EQ(info->timeOut, 0);
}

TEST(LinearApi, SymbologySelectionMapsToMaskAndSingleSymbology) {
    struct Case {
        int field;
        uint32_t mask;
        int single;
    };
    // Field values 1 to 16 select one symbology, with mask bit field + 8 (1 gives 0x200, 16 gives
    // 0x1000000). 14 folds into 9, and 15 and 19 fold into 17. 0 and -1 give the default mask, and
    // larger values are taken as masks; 0x20 and the last combined mask give the default instead.
    const Case cases[] = {
        {0, kDefaultSymbologies, 0},         {-1, kDefaultSymbologies, 0},
        {1, 0x200, 1},                       {7, 0x8000, 7},
        {8, 0x10000, 8},                     {13, 0x200000, 13},
        {16, 0x1000000, 16},                 {0x600, 0x600, 0},
        {14, 0x20000, 9},                    {15, 0x2000000, 17},
        {17, 0x2000000, 17},                 {19, 0x2000000, 17},
        {0x80000, 0x80000, 0},               {0x180000, 0x180000, 0},
        {0x380000, 0x380000, 0},             {0x20, kDefaultSymbologies, 0},
        {0x1C0FE00 | 0x80000, kDefaultSymbologies, 0},
    };
    for (const Case& c : cases) {
        LinearOptions o = Decoder::Defaults();
        o.symbology = c.field;
        EffectiveOptions e;
        mapSymbologySelection(o, e);
        EXPECT_EQ(e.symbologyMask, c.mask) << c.field;
        EXPECT_EQ(e.singleSymbology, c.single) << c.field;
    }
}

TEST(LinearApi, FieldEighteenBecomesTheSixtyNineBarFourStateCode) {
    Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.symbology = 18; });
    symtest::Image blank(64, 64, 200);
    EXPECT_EQ(Decode_L_Bits(set, 64, 64, blank.Rows()), 0);
    // The rewrite is stored back into the set's own options after the decode, even though nothing
    // was found.
    EXPECT_EQ(set->options.symbology, 17);
    EXPECT_EQ(set->options.fourStateBarCount, 69);
}

TEST(LinearApi, OptionsAreClampedWhenADecodeCopiesThem) {
    LinearOptions o = Decoder::Defaults();
    o.maxResults = 500;
    o.quietZoneRatio = 19;
    o.pharmacodeOption = 6;
    o.scanDirections = 7;
    o.scanLineDistance = 21;
    o.fourStateBarCount = 100;
    o.fourStatePolarity = 3;
    o.scanStrategy = 3;
    o.roiFirstColumn = 300;  // given in reverse order
    o.roiLastColumn = 100;
    o.roiFirstRow = -5;
    o.roiLastRow = 1000;
    // Traced here: maxResults 500 → 1, quietZoneRatio 19 → -1, scanDirections 7 → 2,
    // scanLineDistance 21 → 8 and fourStateBarCount 100 → 65. The swapped columns are put in
    // order, rows are clamped to 0..479, and the other out-of-range fields fall to 0 or 1.
    EffectiveOptions e = effectiveOptions(o, 1, 640, 480);
    EXPECT_EQ(e.maxResults, 1);
    EXPECT_EQ(e.quietZoneRatio, -1);
    EXPECT_EQ(e.pharmacodeOption, 0);
    EXPECT_EQ(e.scanDirections, 2);
    EXPECT_EQ(e.scanLineDistance, 8);
    EXPECT_EQ(e.fourStateBarCount, 65);
    EXPECT_EQ(e.fourStatePolarity, 1);
    EXPECT_EQ(e.scanStrategy, 0);
    EXPECT_EQ(e.regionLeft, 100);
    EXPECT_EQ(e.regionRight, 300);
    EXPECT_EQ(e.regionTop, 0);
    EXPECT_EQ(e.regionBottom, 479);

    o.maxResults = 0;
    o.quietZoneRatio = 4;
    o.scanLineDistance = 20;
    o.fourStateBarCount = 20;
    o.roiLastColumn = 640;
    // maxResults 0 becomes 1, while 4, 20 and 20 are in range and kept. Column 640 clamps to 639,
    // and the first column stays at 300.
    e = effectiveOptions(o, 1, 640, 480);
    EXPECT_EQ(e.maxResults, 1);
    EXPECT_EQ(e.quietZoneRatio, 4);
    EXPECT_EQ(e.scanLineDistance, 20);
    EXPECT_EQ(e.fourStateBarCount, 20);
    EXPECT_EQ(e.regionLeft, 300);
    EXPECT_EQ(e.regionRight, 639);
    o.maxResults = 100;
    EXPECT_EQ(effectiveOptions(o, 1, 640, 480).maxResults, 100);
}

TEST(LinearApi, CreateTurnsALastColumnOfZeroIntoTheWholeWidth) {
    Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.roiLastColumn = 0; });
    // Create stores a last column of 0 as -1.
    EXPECT_EQ(set->options.roiLastColumn, -1);
}

TEST(LinearApi, InvalidHandlesAreRefused) {
    LinearOptionSet fake{};
    fake.magic = 0x12345678;
    // A null pointer and a set with the wrong magic are refused alike. The getters return null,
    // decode returns -1, the addition option returns 100, and delete and disconnect do nothing.
    for (LinearOptionSet* handle : {static_cast<LinearOptionSet*>(nullptr), &fake}) {
        unsigned char row[4] = {};
        unsigned char* rows[1] = {row};
        EXPECT_EQ(Decode_L_Bits(handle, 1, 4, rows), -1);
        EXPECT_EQ(Set_L_Addition_Option(handle, 1000, 0), 100);
        EXPECT_EQ(GetL_ImageInfo(handle), nullptr);
        EXPECT_EQ(GetL_Info(handle, 0), nullptr);
        const LinearOptions o = Decoder::Defaults();
        EXPECT_EQ(Create_L_Options(handle, &o), nullptr);
        Delete_L_Options(handle);
        Disconnect_L_Decoder(handle);
    }
    Decoder decoder;
    // A valid handle with no option record still gives no set.
    EXPECT_EQ(Create_L_Options(decoder.Handle(), nullptr), nullptr);
}

TEST(LinearApi, AdditionOptionTakesOnlyKeyThousand) {
    Decoder decoder;
    EXPECT_EQ(Set_L_Addition_Option(decoder.Handle(), 999, 0), 100);
    // A refused key leaves additionOption at 1.
    EXPECT_EQ(decoder.Handle()->additionOption, 1);
    EXPECT_EQ(Set_L_Addition_Option(decoder.Handle(), 1000, 0), 0);
    EXPECT_EQ(decoder.Handle()->additionOption, 0);
}

TEST(LinearApi, ManyOptionSetsAreAllFreedOnce) {
    LinearOptionSet* first = Connect_L_Decoder(0, 0);
    std::vector<LinearOptionSet*> sets;
    const LinearOptions o = Decoder::Defaults();
    for (int k = 0; k < 40; ++k) sets.push_back(Create_L_Options(first, &o));
    for (LinearOptionSet* set : sets) ASSERT_NE(set, nullptr);
    // The connect set plus the 40 created ones share one state, which counts all 41.
    EXPECT_EQ(first->state->optionSets.size(), 41u);
    auto scene = code128Scene("forty");
    EXPECT_EQ(Decode_L_Bits(sets[39], scene.image.Height(), scene.image.Width(), scene.image.Rows()), 1);
    Delete_L_Options(sets[3]);
    Delete_L_Options(sets[35]);
    EXPECT_EQ(first->state->optionSets.size(), 39u);
    // Disconnecting through any option set frees the rest (the sanitizers
    // report a leak or a double free).
    Disconnect_L_Decoder(sets[20]);
}

// Option sets from one decoder share one result area, so the failed decode through b clears what a
// had found.
TEST(LinearApi, ADecodeWithAnotherOptionSetReplacesTheResults) {
    Decoder decoder;
    LinearOptionSet* a = decoder.Handle();
    LinearOptionSet* b = decoder.Options([](LinearOptions& o) { o.symbology = 2; });  // Code 39 only
    auto scene = code128Scene("shared");
    ASSERT_EQ(Decode_L_Bits(a, scene.image.Height(), scene.image.Width(), scene.image.Rows()), 1);
    ASSERT_NE(GetL_Info(a, 0), nullptr);
    EXPECT_EQ(Decode_L_Bits(b, scene.image.Height(), scene.image.Width(), scene.image.Rows()), 0);
    EXPECT_EQ(GetL_ImageInfo(a)->count, 0);
    EXPECT_EQ(GetL_ImageInfo(a)->status, 1);
    EXPECT_EQ(GetL_Info(a, 0), nullptr);
}

TEST(LinearApi, ResultIndexMustBeBelowTheCount) {
    Decoder decoder;
    auto scene = code128Scene("index");
    ASSERT_EQ(decoder.Decode(scene.image).size(), 1u);
    EXPECT_NE(GetL_Info(decoder.Handle(), 0), nullptr);
    // Valid indexes run from 0 to count - 1.
    EXPECT_EQ(GetL_Info(decoder.Handle(), 1), nullptr);
    EXPECT_EQ(GetL_Info(decoder.Handle(), -1), nullptr);
}

TEST(LinearApi, BadImagesAreRefusedWithoutTouchingThem) {
    Decoder decoder;
    auto scene = code128Scene("valid");
    ASSERT_EQ(decoder.Decode(scene.image).size(), 1u);
    unsigned char** rows = scene.image.Rows();
    const int h = scene.image.Height(), w = scene.image.Width();
    std::vector<unsigned char*> withHole(rows, rows + h);
    withHole[h / 2] = nullptr;
    struct Case {
        int height, width;
        unsigned char** rows;
    };
    // The cases are no row array, one null row, zero or negative height, zero width, and a height
    // or width of 8001. Each follows a successful decode, so the checks below show earlier results
    // are cleared.
    const Case cases[] = {{h, w, nullptr}, {h, w, withHole.data()}, {0, w, rows},
                          {h, 0, rows},    {-3, w, rows},           {8001, w, rows},
                          {h, 8001, rows}};
    for (const Case& c : cases) {
        EXPECT_EQ(Decode_L_Bits(decoder.Handle(), c.height, c.width, c.rows), 0);
        const LinearImageInfo* info = GetL_ImageInfo(decoder.Handle());
        EXPECT_EQ(info->count, 0);
        EXPECT_EQ(info->status, 1);
    }
}

TEST(LinearApi, NothingFoundReportsStatusOne) {
    Decoder decoder;
    symtest::Image blank(320, 240, 180);
    EXPECT_EQ(Decode_L_Bits(decoder.Handle(), 240, 320, blank.Rows()), 0);
    const LinearImageInfo* info = GetL_ImageInfo(decoder.Handle());
    EXPECT_EQ(info->count, 0);
    EXPECT_EQ(info->status, 1);
    // An empty result is a status, not a time-out.
    EXPECT_EQ(info->timeOut, 0);
}

}  // namespace
