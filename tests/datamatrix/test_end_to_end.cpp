// Rendered Data Matrix symbols decoded through the exported functions.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "datamatrix/reference_symbols.h"
#include "support/renderer.h"
#include "symdec64.h"

namespace {

using symtest::EncodedSymbol;
using symtest::Placement;
using symtest::Effects;

// Capacity in ASCII characters (one per data codeword) of the 30 sizes.
constexpr int kDataCodewords[30] = {3,   5,   8,   12,  18,   22,   30,   36,  44, 62, 86, 114, 144, 174, 204,
                                    280, 368, 456, 576, 696, 816, 1050, 1304, 1558, 5, 10, 16,  22,  32,  49};

// Size option 0 lets zint choose the size. Options 1 to 30 pick a size in table order, and
// kDataCodewords is indexed by the option minus 1.
EncodedSymbol Dm(const std::string& data, int sizeOption = 0) {
    return symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = data, .option2 = sizeOption});
}

// Printable text filling part of a size's capacity.
std::string TextFor(int sizeOption, unsigned seed) {
    // Seeding with the option gives each size the same text on every run.
    std::mt19937 random(seed);
    // The length is 1 to 60 characters, capped at one below the size's capacity at one codeword
    // per character. For example, size option 1 (3 codewords) allows at most 2 characters.
    const int length = std::min(kDataCodewords[sizeOption - 1] - 1, 1 + static_cast<int>(random() % 60));
    std::string text;
    // The alphabet has 65 characters, matching the modulus.
    for (int i = 0; i < length; ++i) text.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -."[random() % 65]);
    return text;
}

// Connects a decoder sized for the largest image it will be given and creates one option set on
// it. The handle cannot be copied, so the destructor disconnects it once.
class Decoder {
public:
    Decoder(int maxHeight, int maxWidth, DmOptions options) {
        decoder_ = Connect_DM_Decoder(maxHeight, maxWidth);
        set_ = Create_DM_Options(decoder_, &options);
    }
    ~Decoder() { Disconnect_DM_Decoder(&decoder_); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Returns the record count the decoder reports, which is -1 for an image too small to search.
    int Decode(symtest::Image& image) { return DecodeDM_Bits(set_, image.Height(), image.Width(), image.Rows()); }
    const DmImageInfo& Info() { return *reinterpret_cast<const DmImageInfo*>(GetDM_ImageInfo(set_)); }
    // The reference points into the decoder's records, and the tests read it straight after
    // Decode.
    const DmResult& Record(int index) { return *GetDM_Info(set_, index); }

    // Texts of the decoded records.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        // Records with a negative decodeStatus were located but not decoded and are skipped, so a
        // failure record alone leaves the list empty.
        for (int i = 0; i < Info().count; ++i) {
            const DmResult& r = Record(i);
            // Built from the length, so the text does not rely on a terminator.
            if (r.decodeStatus >= 0) texts.emplace_back(r.text, static_cast<size_t>(r.length));
        }
        return texts;
    }

private:
    DmDecoder* decoder_ = nullptr;
    DmOptionSet* set_ = nullptr;
};

// The demonstration record: one symbol, both polarities and orientations,
// search level 6, every grade, full then half resolution.
constexpr DmOptions kDemonstration{1, 3, 3, 6, 0x7fff, 3, 0, 0, 0};

// Record corners are stored as row, column pairs, so the row is compared with y and the column
// with x.
double Distance(double row, double column, symtest::Point p) { return std::hypot(row - p.y, column - p.x); }

// Corner 1 of a record is the L's vertex (the bottom-left module corner as
// encoded); every record corner lies near one of the true corners.
void ExpectCornersNear(const DmResult& r, const symtest::RenderedSymbol& truth, double tolerance) {
    // Record corner 1 (elements 2 and 3) must lie at truth corner 3, the bottom-left corner where
    // the L's vertex is.
    EXPECT_LT(Distance(r.corners[2], r.corners[3], truth.corners[3]), tolerance);
    // Each record corner only has to be near some true corner. Distinct matches are not required.
    for (int i = 0; i < 4; ++i) {
        double nearest = 1e9;
        for (const auto& p : truth.corners) nearest = std::min(nearest, Distance(r.corners[2 * i], r.corners[2 * i + 1], p));
        EXPECT_LT(nearest, tolerance) << "corner " << i;
    }
}

struct Outcome {
    bool decoded;
    std::string text;
};

// Reports success only when at least one record came back and record 0 was decoded.
Outcome DecodeOne(Decoder& decoder, symtest::Scene& scene) {
    const int records = decoder.Decode(scene.image);
    const DmResult& r = decoder.Record(0);
    if (records < 1 || r.decodeStatus < 0) return {false, {}};
    return {true, std::string(r.text, static_cast<size_t>(r.length))};
}

// Every size at module sizes from 2 to 20 pixels (sampled, not the full
// product), any rotation, mild blur and noise: the exact text, "]d1", the
// size and corners where the symbol lies.
TEST(EndToEnd, EverySizeAtModuleSizesAndRotations) {
    // The module size is capped at 700 / span so that even the 144 x 144 size fits the 1100-pixel
    // maximum. Span 152 gives 4.6 px instead of moduleSizes[24 % 7] = 5.5.
    Decoder decoder(1100, 1100, kDemonstration);
    const double moduleSizes[] = {2.5, 3.0, 4.0, 5.5, 8.0, 12.0, 20.0};
    for (int sizeOption = 1; sizeOption <= 30; ++sizeOption) {
        const EncodedSymbol symbol = Dm(TextFor(sizeOption, static_cast<unsigned>(sizeOption)), sizeOption);
        const int span = std::max(symbol.matrix.Rows(), symbol.matrix.Columns()) + 8;
        const double moduleSize = std::min(moduleSizes[sizeOption % 7], 700.0 / span);
        // The angle 37 times the option spreads sizes over many angles. Option 30 gives 1110
        // degrees, which is 30 degrees.
        const Placement at{.moduleSize = moduleSize, .angleDegrees = 37.0 * sizeOption};
        symtest::Scene scene = symtest::Render(symbol, at, {.blurSigma = 0.6, .noiseSigma = 3.0, .seed = 11u * sizeOption});
        SCOPED_TRACE(std::to_string(symbol.matrix.Rows()) + "x" + std::to_string(symbol.matrix.Columns()) + " at " +
                     std::to_string(moduleSize) + " px");
        ASSERT_EQ(decoder.Decode(scene.image), 1);
        const DmResult& r = decoder.Record(0);
        ASSERT_GE(r.decodeStatus, 0);
        EXPECT_EQ(std::string(r.text, static_cast<size_t>(r.length)), symbol.text);
        // The three identifier bytes sit just before the text pointer, so r.text - 3 reads them.
        EXPECT_EQ(std::string(r.text - 3, 3), "]d1");
        EXPECT_EQ(r.rows, symbol.matrix.Rows());
        EXPECT_EQ(r.columns, symbol.matrix.Columns());
        EXPECT_EQ(r.mirrored, 0);
        // Polarity 0 is dark on light. ImagingConditions expects 255 for light on dark.
        EXPECT_EQ(r.polarity, 0);
        // The tolerance is 3 pixels, or one module when modules are larger.
        ExpectCornersNear(r, scene.symbols[0], std::max(3.0, moduleSize));
    }
}

TEST(EndToEnd, RotationsAllRound) {
    // Angles 0.5, 9.5, and so on up to 351.5 give 40 renders. The half degree keeps every angle
    // off an exact multiple of 9.
    Decoder decoder(400, 400, {1, 3, 1, 3, 0, 0, 0, 0, 0});
    const EncodedSymbol symbol = Dm("ROTATION 0123456789", 8);
    int decoded = 0;
    for (int angle = 0; angle < 360; angle += 9) {
        symtest::Scene scene = symtest::Render(symbol, {.moduleSize = 4.0, .angleDegrees = angle + 0.5},
                                               {.blurSigma = 0.8, .noiseSigma = 4.0, .seed = static_cast<uint32_t>(angle)});
        const Outcome outcome = DecodeOne(decoder, scene);
        // A decode with the wrong text fails here. An undecoded angle only lowers the total
        // checked below.
        EXPECT_TRUE(!outcome.decoded || outcome.text == symbol.text) << angle;
        decoded += outcome.decoded && outcome.text == symbol.text;
    }
    // All 40 angles must decode to the right text.
    EXPECT_EQ(decoded, 40);
}

// Perspective, light on dark, mirrored, blur with noise and uneven light,
// each over a few sizes and angles.
TEST(EndToEnd, ImagingConditions) {
    // adjust edits the placement and effects before rendering. extent is the symbol's width in
    // pixels, module size times columns.
    struct Condition {
        const char* name;
        void (*adjust)(Placement&, Effects&, double extent);
    };
    const Condition conditions[] = {
        {"perspective",
         [](Placement& at, Effects&, double extent) {
             // The corner shifts scale with the symbol: 6% of its width, for example 0.06 * 35 =
             // 2.1 pixels for 10 columns at 3.5 px.
             const double k = 0.06 * extent;
             at.cornerShift = {{{k, -k / 2}, {-k / 3, k / 5}, {k / 2, k}, {-k / 5, -k / 2}}};
         }},
        {"light on dark", [](Placement& at, Effects&, double) { at.inverted = true; }},
        {"mirrored", [](Placement& at, Effects&, double) { at.mirrored = true; }},
        {"blur and noise",
         [](Placement&, Effects& fx, double) {
             fx.blurSigma = 1.0;
             fx.noiseSigma = 6.0;
         }},
        {"uneven light",
         [](Placement&, Effects& fx, double) {
             fx.illuminationGradient = 0.5;
             fx.vignette = 0.3;
         }},
    };
    // Options 26 and 30 are rectangles; the rest are squares.
    const int sizes[] = {1, 6, 11, 19, 26, 30};
    for (const Condition& condition : conditions) {
        // A fresh decoder is created for each condition.
        Decoder decoder(700, 700, kDemonstration);
        for (int k = 0; k < 6; ++k) {
            const EncodedSymbol symbol = Dm(TextFor(sizes[k], 40u + k), sizes[k]);
            // Module sizes cycle through 3.5, 4.5 and 5.5 px, and angles step by 61 degrees from
            // 23.
            Placement at{.moduleSize = 3.5 + k % 3, .angleDegrees = 23.0 + 61.0 * k};
            Effects fx{.blurSigma = 0.6, .noiseSigma = 3.0, .seed = 5u + k};
            condition.adjust(at, fx, at.moduleSize * symbol.matrix.Columns());
            symtest::Scene scene = symtest::Render(symbol, at, fx);
            SCOPED_TRACE(std::string(condition.name) + " size option " + std::to_string(sizes[k]));
            ASSERT_EQ(decoder.Decode(scene.image), 1);
            const DmResult& r = decoder.Record(0);
            ASSERT_GE(r.decodeStatus, 0);
            EXPECT_EQ(std::string(r.text, static_cast<size_t>(r.length)), symbol.text);
            EXPECT_EQ(r.mirrored, at.mirrored ? 1 : 0);
            EXPECT_EQ(r.polarity, at.inverted ? 255 : 0);
            // Corners are checked only for symbols that are not mirrored.
            if (!at.mirrored) ExpectCornersNear(r, scene.symbols[0], std::max(3.0, at.moduleSize));
        }
    }
}

TEST(EndToEnd, OptionsThatExcludeTheSymbol) {
    const EncodedSymbol symbol = Dm("EXCLUDED", 5);
    symtest::Scene inverted = symtest::Render(symbol, {.moduleSize = 5.0, .inverted = true});
    // With 1 in the second field, the light-on-dark render yields no text, while 2 reads it. The
    // third field does the same for mirroring.
    Decoder darkOnly(300, 300, {1, 1, 1, 3, 0, 0, 0, 0, 0});
    darkOnly.Decode(inverted.image);
    EXPECT_TRUE(darkOnly.Texts().empty());
    Decoder lightOnly(300, 300, {1, 2, 1, 3, 0, 0, 0, 0, 0});
    lightOnly.Decode(inverted.image);
    EXPECT_EQ(lightOnly.Texts(), std::vector<std::string>{symbol.text});

    symtest::Scene mirrored = symtest::Render(symbol, {.moduleSize = 5.0, .mirrored = true});
    Decoder normalOnly(300, 300, {1, 3, 1, 3, 0, 0, 0, 0, 0});
    normalOnly.Decode(mirrored.image);
    EXPECT_TRUE(normalOnly.Texts().empty());
    Decoder mirroredOnly(300, 300, {1, 3, 2, 3, 0, 0, 0, 0, 0});
    mirroredOnly.Decode(mirrored.image);
    EXPECT_EQ(mirroredOnly.Texts(), std::vector<std::string>{symbol.text});
}

// A symbol whose grid lies 5 pixels from the image's edge (its quiet zone
// cut off), on each side in turn.
TEST(EndToEnd, SymbolsFivePixelsFromTheBorder) {
    Decoder decoder(300, 300, {1, 3, 1, 3, 0, 0, 0, 0, 0});
    const EncodedSymbol symbol = Dm("NEAR THE EDGE", 6);
    // Half the symbol's width at 4 px per module. The centres, given as x, y, place the grid's
    // left, right, top and bottom edge 5 pixels from the border in turn.
    const double half = 4.0 * symbol.matrix.Columns() / 2;
    const double centres[4][2] = {{5 + half, 150}, {295 - half, 150}, {150, 5 + half}, {150, 295 - half}};
    for (const auto& centre : centres) {
        const Placement at{.moduleSize = 4.0, .centerX = centre[0], .centerY = centre[1]};
        symtest::Scene scene = symtest::Render({{symbol, at}}, {.width = 300, .height = 300, .blurSigma = 0.5, .noiseSigma = 2});
        EXPECT_EQ(decoder.Decode(scene.image), 1) << centre[0] << "," << centre[1];
        EXPECT_EQ(decoder.Texts(), std::vector<std::string>{symbol.text});
    }
}

TEST(EndToEnd, SeveralSymbolsInOneImage) {
    const EncodedSymbol first = Dm("FIRST SYMBOL", 7);
    const EncodedSymbol second = Dm("second symbol 2", 9);
    symtest::Scene scene =
        symtest::Render({{first, {.moduleSize = 4.0, .centerX = 90, .centerY = 100, .angleDegrees = 10}},
                         {second, {.moduleSize = 3.5, .centerX = 290, .centerY = 180, .angleDegrees = -20}},
                         {first, {.moduleSize = 4.0, .centerX = 120, .centerY = 260, .angleDegrees = 95}}},
                        {.width = 400, .height = 340, .blurSigma = 0.5, .noiseSigma = 2.0});
    // The first field caps the number of symbols. At 5, all three are found, and 1 or 2 stop
    // early, as checked below.
    Decoder all(340, 400, {5, 3, 1, 3, 0, 0, 0, 0, 0});
    EXPECT_EQ(all.Decode(scene.image), 3);
    std::vector<std::string> texts = all.Texts();
    // Sorted so the check does not depend on the order in which records are reported.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{first.text, first.text, second.text}));

    // The same symbol is reported once even when found again.
    const int count = all.Info().count;
    // Any two records must have corner 1 more than 20 pixels apart, so no symbol appears twice.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            EXPECT_GT(std::hypot(all.Record(i).corners[2] - all.Record(j).corners[2],
                                 all.Record(i).corners[3] - all.Record(j).corners[3]),
                      20.0);
        }
    }
    Decoder one(340, 400, {1, 3, 1, 3, 0, 0, 0, 0, 0});
    EXPECT_EQ(one.Decode(scene.image), 1);
    Decoder two(340, 400, {2, 3, 1, 3, 0, 0, 0, 0, 0});
    EXPECT_EQ(two.Decode(scene.image), 2);
}

TEST(EndToEnd, ImagesTooSmallToSearch) {
    Decoder decoder(300, 300, {1, 3, 1, 3, 0, 0, 0, 0, 0});
    // The image is 200 wide and 35 high, one row short of the 36 x 36 blank image that is searched
    // and returns 0.
    symtest::Image low(200, 35, 255);
    EXPECT_EQ(decoder.Decode(low), -1);
    EXPECT_EQ(decoder.Info().count, 0);
    EXPECT_EQ(decoder.Info().notDecoded, 1);
    symtest::Image fits(36, 36, 255);
    EXPECT_EQ(decoder.Decode(fits), 0);
}

// Half-resolution search on large modules: found at half resolution and
// reported in the caller's pixels.
TEST(EndToEnd, HalfResolutionSearch) {
    const EncodedSymbol symbol = Dm("HALF RESOLUTION", 4);
    symtest::Scene scene = symtest::Render(symbol, {.moduleSize = 14.0, .angleDegrees = 12}, {.blurSigma = 1.0, .noiseSigma = 3});
    // The sixth field set to 1 searches at half resolution only. A 14-pixel module still spans 7
    // pixels there.
    Decoder decoder(scene.image.Height(), scene.image.Width(), {1, 3, 1, 3, 0, 1, 0, 0, 0});
    ASSERT_EQ(decoder.Decode(scene.image), 1);
    const DmResult& r = decoder.Record(0);
    ASSERT_GE(r.decodeStatus, 0);
    EXPECT_EQ(std::string(r.text, static_cast<size_t>(r.length)), symbol.text);
    EXPECT_EQ(r.halfResolution, 1);
    // The 8-pixel tolerance checks that corners come back in full-resolution pixels.
    ExpectCornersNear(r, scene.symbols[0], 8.0);
}

// A large image whose only symbol is located but cannot be corrected: the
// second look re-binarises its small box with small tiles, and the
// half-resolution search that follows must go back to the image-wide tile
// size (with the small tiles the half image needs 99 x 99 of them).
TEST(EndToEnd, HalfResolutionAfterSecondLookOnALargeImage) {
    EncodedSymbol symbol = Dm("LOS", 1);
    // Toggling rows and columns 1 to 8 of the 10 x 10 symbol flips every interior module. The
    // outer L and timing pattern stay intact while the data cannot be corrected.
    for (int row = 1; row < 9; ++row) {
        for (int column = 1; column < 9; ++column) symbol.matrix.Toggle(row, column);
    }
    symtest::Scene scene = symtest::Render({{symbol, {.moduleSize = 4.0}}}, {.width = 2400, .height = 2400});
    // The sixth field set to 3 runs the full-resolution search, then the half-resolution one.
    Decoder decoder(2400, 2400, {1, 3, 1, 3, 0, 3, 0, 0, 0});
    // At most one record may come back, and it must carry no text.
    EXPECT_LE(decoder.Decode(scene.image), 1);
    EXPECT_TRUE(decoder.Texts().empty());
    EXPECT_EQ(decoder.Info().notDecoded, 5);
}

// Corners found on a decimated or pre-filtered image are reported in the
// caller's pixels.
TEST(EndToEnd, CornersMapBackThroughPreparation) {
    const EncodedSymbol symbol = Dm("CORNERS 2468", 8);
    symtest::Scene scene = symtest::Render(symbol, {.moduleSize = 6.0, .angleDegrees = 25}, {.blurSigma = 0.6, .noiseSigma = 2});
    struct Case {
        int searchLevel;
        int prefilter;
    };
    // Search levels and pre-filters 1 to 6. Level 1 gets the looser 8-pixel tolerance.
    for (const Case& c : {Case{1, 0}, Case{3, 3}, Case{3, 5}, Case{3, 6}, Case{3, 1}, Case{3, 2}, Case{3, 4}}) {
        Decoder decoder(scene.image.Height(), scene.image.Width(), {1, 3, 1, c.searchLevel, 0, 0, 0, c.prefilter, 0});
        ASSERT_EQ(decoder.Decode(scene.image), 1) << "level " << c.searchLevel << " pre-filter " << c.prefilter;
        const DmResult& r = decoder.Record(0);
        ASSERT_GE(r.decodeStatus, 0);
        ExpectCornersNear(r, scene.symbols[0], c.searchLevel == 1 ? 8.0 : 5.0);
    }
}

// Light falling off to almost nothing across the symbol: search level 4
// reads none of these, level 5 (background-flattened second pass, third
// sampling attempt, second fit) reads them all.
TEST(EndToEnd, SearchLevelFiveOnUnevenLight) {
    const EncodedSymbol symbol = Dm("UNEVEN LIGHT 42", 10);
    for (uint32_t seed : {3u, 6u, 15u}) {
        // Levels 70 and 200 with a 0.95 gradient leave little contrast on the far side. The seed
        // turns both the symbol and the gradient, for example 90 and 300 degrees for seed 3.
        symtest::Scene scene = symtest::Render(
            symbol, {.moduleSize = 4.0, .angleDegrees = 30.0 * seed, .darkLevel = 70, .lightLevel = 200},
            {.illuminationGradient = 0.95, .gradientAngleDegrees = 100.0 * seed, .vignette = 0.5, .noiseSigma = 3, .seed = seed});
        Decoder decoder(scene.image.Height(), scene.image.Width(), {1, 3, 1, 5, 0, 0, 0, 0, 0});
        EXPECT_EQ(decoder.Decode(scene.image), 1);
        EXPECT_EQ(decoder.Texts(), std::vector<std::string>{symbol.text});
    }
}

// A symbol that only the background-flattened second pass reads, beside one
// that pass 1 locates but cannot correct: pass 1's best-failure record must
// give way to the symbol decoded in pass 2.
TEST(EndToEnd, LaterPassReplacesTheBestFailureRecord) {
    EncodedSymbol damaged = Dm("LOS", 1);
    for (int row = 1; row < 9; ++row) {
        for (int column = 1; column < 9; ++column) damaged.matrix.Toggle(row, column);
    }
    const EncodedSymbol dim = Dm("UNEVEN LIGHT 42", 10);
    symtest::Scene scene = symtest::Render(
        {{damaged, {.moduleSize = 5.0, .centerX = 70, .centerY = 70}},
         {dim, {.moduleSize = 4.0, .centerX = 230, .centerY = 190, .angleDegrees = 90, .darkLevel = 70, .lightLevel = 200}}},
        {.width = 320, .height = 280, .illuminationGradient = 0.95, .gradientAngleDegrees = 90, .vignette = 0.5,
         .noiseSigma = 3, .seed = 6});
    // Level 4 runs pass 1 only. It keeps one failure record for the damaged symbol and reads
    // nothing.
    Decoder passOneOnly(280, 320, {1, 3, 1, 4, 0, 0, 0, 0, 0});
    passOneOnly.Decode(scene.image);
    ASSERT_TRUE(passOneOnly.Texts().empty());
    ASSERT_EQ(passOneOnly.Info().count, 1);  // the damaged symbol's record

    Decoder withPassTwo(280, 320, {1, 3, 1, 5, 0, 0, 0, 0, 0});
    EXPECT_EQ(withPassTwo.Decode(scene.image), 1);
    EXPECT_EQ(withPassTwo.Texts(), std::vector<std::string>{dim.text});
    // At level 5 the single record is the decoded symbol, and no failure is left counted.
    EXPECT_EQ(withPassTwo.Info().notDecoded, 0);
}

// Structured append, reader programming, ECI and GS1 symbols report their
// fields and identifiers.
TEST(EndToEnd, SymbolFields) {
    Decoder decoder(300, 300, kDemonstration);
    // Copies a zint matrix into the renderer's matrix as strings of '0' and '1'. The text is left
    // empty because these checks compare record fields directly.
    auto render = [](const dmtest::ModuleMatrix& m, const std::string& text) {
        std::vector<std::string> rows;
        for (int r = 0; r < m.rows; ++r) {
            std::string row;
            for (int c = 0; c < m.columns; ++c) row.push_back(m.At(r, c) ? '1' : '0');
            rows.push_back(row);
        }
        EncodedSymbol symbol;
        symbol.matrix = symtest::ModuleMatrix::FromStrings(rows);
        symbol.text = text;
        return symtest::Render(symbol, {.moduleSize = 5.0, .angleDegrees = 15});
    };
    symtest::Scene appended =
        render(dmtest::EncodeZint({.data = "PART 2 OF 3", .appendIndex = 2, .appendCount = 3, .appendId = "017200"}), "");
    ASSERT_EQ(decoder.Decode(appended.image), 1);
    const DmResult& a = decoder.Record(0);
    // Reading a.text as a C string relies on the decoder's terminating NUL.
    EXPECT_EQ(std::string(a.text), "PART 2 OF 3");
    EXPECT_EQ(a.appendCount, 3);
    EXPECT_EQ(a.appendPosition, 2);
    EXPECT_EQ(a.fileId1, 17);
    EXPECT_EQ(a.fileId2, 200);

    symtest::Scene programming = render(dmtest::EncodeZint({.data = "SETUP", .readerInit = true}), "");
    ASSERT_EQ(decoder.Decode(programming.image), 1);
    // Reader programming is reported through appendCount as 255.
    EXPECT_EQ(decoder.Record(0).appendCount, 255);

    symtest::Scene eci = render(dmtest::EncodeZint({.data = "caf\xc3\xa9", .eci = 26}), "");
    ASSERT_EQ(decoder.Decode(eci.image), 1);
    // ECI 26 puts "]d4" and the escaped "\000026" before the UTF-8 bytes.
    EXPECT_EQ(std::string(decoder.Record(0).text - 3), "]d4\\000026caf\xc3\xa9");

    const EncodedSymbol gs1 = symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = "[01]09501101530003[17]250101", .inputMode = GS1_MODE});
    symtest::Scene gs1Scene = symtest::Render(gs1, {.moduleSize = 5.0});
    ASSERT_EQ(decoder.Decode(gs1Scene.image), 1);
    // GS1 input starts with FNC1, so the identifier is "]d2".
    EXPECT_EQ(std::string(decoder.Record(0).text - 3), "]d2" + gs1.text);
}

// The demonstration record on images without symbols: any outcome, but no
// fault (this runs under the sanitizers) and no text.
TEST(EndToEnd, GarbageImages) {
    Decoder decoder(240, 320, kDemonstration);
    std::mt19937 random(9);
    for (int kind = 0; kind < 6; ++kind) {
        // The image is 320 wide and 240 high, filled with 0 and overwritten pixel by pixel.
        symtest::Image image(320, 240, 0);
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const int noise = static_cast<int>(random() % 256);
                // The six kinds are grey noise, black and white noise, a 7-pixel checkerboard,
                // 3-pixel vertical stripes, all black, and an (x * y) % 251 ramp.
                const int values[6] = {noise, noise < 128 ? 0 : 255, (x / 7 + y / 7) % 2 ? 255 : 0,
                                       (x / 3) % 2 ? 255 : 0, 0, (x * y) % 251};
                image.At(x, y) = static_cast<unsigned char>(values[kind]);
            }
        }
        const int records = decoder.Decode(image);
        EXPECT_GE(records, 0);
        EXPECT_LE(records, 1);
        // Zero or one record per image, neither of which may decode.
        EXPECT_TRUE(decoder.Texts().empty()) << kind;
    }
}

}  // namespace
