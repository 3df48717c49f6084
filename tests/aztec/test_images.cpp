// End-to-end decoding of rendered symbols through the exported functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "aztec/aztec_test_support.h"
#include "aztec/layer_geometry.h"
#include "common/galois_field.h"
#include "support/random.h"
#include "support/reed_solomon_encoder.h"

namespace aztest {
namespace {

struct Conditions {
    double moduleSize = 4.0;
    double angle = 0.0;
    double blur = 0.0;   // fraction of a module
    double noise = 0.0;  // grey levels
    bool inverted = false;
    double tilt = 0.0;   // corner shift, fraction of the symbol side
};

symtest::Scene RenderWith(const symtest::EncodedSymbol& symbol, const Conditions& c, uint32_t seed = 1) {
    symtest::Placement at;
    at.moduleSize = c.moduleSize;
    at.angleDegrees = c.angle;
    at.inverted = c.inverted;
    const double side = symbol.matrix.Columns() * c.moduleSize;
    // A keystone: the top edge shorter than the bottom one.
    at.cornerShift = {symtest::Point{c.tilt * side, 0}, symtest::Point{-c.tilt * side, 0}, symtest::Point{}, symtest::Point{}};
    symtest::Effects fx;
    fx.blurSigma = c.blur * c.moduleSize;
    fx.noiseSigma = c.noise;
    fx.seed = seed;
    return symtest::Render(symbol, at, fx);
}

std::string Describe(const Conditions& c) {
    return "module " + std::to_string(c.moduleSize) + " angle " + std::to_string(c.angle) + " blur " +
           std::to_string(c.blur) + " noise " + std::to_string(c.noise) + (c.inverted ? " inverted" : "") + " tilt " +
           std::to_string(c.tilt);
}

void ExpectDecodes(const symtest::EncodedSymbol& symbol, const Conditions& c, const std::string& expected) {
    SCOPED_TRACE(Describe(c));
    symtest::Scene scene = RenderWith(symbol, c);
    AztecReader reader;
    const auto o = reader.Read(scene.image);
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.Text(), expected);
    EXPECT_EQ(o.record->size, symbol.matrix.Columns());
}

TEST(AztecImages, EverySize) {
    symtest::Random random(36);
    for (int option = 1; option <= 36; ++option) {
        const bool compact = option <= 4;
        const int layers = compact ? option : option - 4;
        SCOPED_TRACE("size option " + std::to_string(option));
        // Printable text of about a quarter of the symbol's capacity.
        const int side = 2 * (compact ? 5 + 2 * layers : 7 + 2 * layers) + 1;
        std::string data;
        for (int i = 0, n = std::max(4, side * side / 40); i < n; ++i) data += static_cast<char>(random.Int(32, 126));
        const symtest::EncodedSymbol symbol = EncodeAztec(data, option);
        const Conditions c{.moduleSize = option > 24 ? 3.0 : 4.0, .angle = option * 37.0, .blur = 0.15, .noise = 3};
        symtest::Scene scene = RenderWith(symbol, c, static_cast<uint32_t>(option));
        AztecReader reader;
        const auto o = reader.Read(scene.image);
        ASSERT_EQ(o.result, 1);
        EXPECT_EQ(o.Text(), data);
        EXPECT_EQ(o.record->compact, compact ? 1 : 0);
        EXPECT_EQ(o.record->layers, layers);
        EXPECT_EQ(o.record->size, symbol.matrix.Columns());
    }
}

TEST(AztecImages, ModuleSizesAndRotations) {
    const symtest::EncodedSymbol compact = EncodeAztec("Compact symbol, 2-6 px", SizeOption(true, 3));
    const symtest::EncodedSymbol full = EncodeAztec("Full-range symbol with reference grid 0123456789", SizeOption(false, 6));
    const Conditions cases[] = {
        {.moduleSize = 2.0},
        {.moduleSize = 2.0, .angle = 90},
        {.moduleSize = 3.0, .angle = 180},
        {.moduleSize = 3.0, .angle = 33},
        {.moduleSize = 4.0, .angle = 270},
        {.moduleSize = 5.0, .angle = 145},
        {.moduleSize = 6.0, .angle = 301},
    };
    for (const Conditions& c : cases) {
        ExpectDecodes(compact, c, compact.text);
        ExpectDecodes(full, c, full.text);
    }
}

TEST(AztecImages, LightOnDarkPerspectiveBlurAndNoise) {
    const symtest::EncodedSymbol compact = EncodeAztec("LIGHT ON DARK AND OTHER CONDITIONS", SizeOption(true, 4));
    const symtest::EncodedSymbol full = EncodeAztec("Light on dark, perspective, blur and noise.", SizeOption(false, 14));
    const Conditions cases[] = {
        {.moduleSize = 4.0, .angle = 20, .inverted = true},
        {.moduleSize = 4.0, .angle = 65, .tilt = 0.08},
        {.moduleSize = 4.0, .angle = 200, .tilt = -0.08},
        {.moduleSize = 4.0, .angle = 110, .blur = 0.3, .noise = 6},
        {.moduleSize = 3.0, .angle = 250, .blur = 0.2, .noise = 8, .inverted = true, .tilt = 0.05},
    };
    for (const Conditions& c : cases) {
        ExpectDecodes(compact, c, compact.text);
        ExpectDecodes(full, c, full.text);
    }
}

// Some encoders write a compact 4-layer symbol's data codeword count (65 to
// 75) modulo 64 into the 6 bits the mode message has for it.
TEST(AztecImages, CompactCountBeyondTheModeMessageField) {
    const std::string data = "3^Aco.rH^IagYBe~mSR@MT3JWi9UUHw[]3$;:Qwb-+:&Kb^%N@5tc|~>gkD";
    ExpectDecodes(EncodeAztec(data, SizeOption(true, 4)), {.moduleSize = 4.0, .angle = 10}, data);
}

TEST(AztecImages, ImagesWithoutASymbolGiveAFailureAndNothingElse) {
    symtest::Random random(7);
    std::vector<symtest::Image> images;
    for (unsigned char level : {0, 128, 255}) images.emplace_back(320, 240, level);
    symtest::Image noise(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) noise.At(x, y) = static_cast<unsigned char>(random.Int(0, 255));
    images.push_back(noise);
    symtest::Effects clutter;
    clutter.width = 640;
    clutter.height = 480;
    clutter.clutter = 1.0;
    clutter.noiseSigma = 5;
    images.push_back(symtest::Render(std::vector<symtest::SymbolInScene>{}, clutter).image);
    images.emplace_back(3, 3, 0);
    AztecReader reader;
    for (symtest::Image& image : images) {
        const auto o = reader.Read(image);
        EXPECT_LT(o.result, 0);
        EXPECT_EQ(o.count, 0);
        EXPECT_EQ(o.status, o.result);
        EXPECT_EQ(o.record, nullptr);
    }
}

// Runes carry only a mode message, with its bits inverted in a checkerboard;
// read as a symbol it fails Reed-Solomon.
TEST(AztecImages, RunesAreRejectedAsModeMessages) {
    for (const char* value : {"0", "25", "255"}) {
        symtest::SymbolSpec spec;
        spec.symbology = BARCODE_AZRUNE;
        spec.data = value;
        symtest::Scene scene = RenderWith(symtest::Encode(spec), {.moduleSize = 5.0, .angle = 15});
        AztecReader reader;
        const auto o = reader.Read(scene.image);
        EXPECT_EQ(o.result, -7) << value;
        EXPECT_EQ(o.status, -7);
    }
}

// Flips the first `count` bits of the mode message (4 per word).
symtest::EncodedSymbol DamageModeMessage(symtest::EncodedSymbol symbol, bool compact, int count) {
    const int h = symbol.matrix.Columns() / 2, d = compact ? 5 : 7, span = d - 2;
    int n = 0;
    auto flip = [&](int x, int y, int t) {
        if ((compact || t != 0) && n++ < count) symbol.matrix.Toggle(h + y, h + x);
    };
    for (int t = -span; t <= span; ++t) flip(t, -d, t);
    for (int t = -span; t <= span; ++t) flip(d, t, t);
    return symbol;
}

TEST(AztecImages, DamageBeyondCorrectionGivesItsStatus) {
    // Compact: 7 words, 5 of them check words, 2 correctable; full range: 10
    // words, 6 check words, 3 correctable.
    for (bool compact : {true, false}) {
        const symtest::EncodedSymbol symbol = EncodeAztec("MODE MESSAGE", SizeOption(compact, 2));
        symtest::Scene scene = RenderWith(DamageModeMessage(symbol, compact, compact ? 12 : 16), {.moduleSize = 4.0});
        AztecReader reader;
        EXPECT_EQ(reader.Read(scene.image).result, -7) << compact;
    }
    // Data: a quarter of the outer layer's modules flipped in a full symbol at
    // 10 % error correction.
    symtest::EncodedSymbol symbol = EncodeAztec("DATA LAYERS DAMAGED BEYOND THEIR CHECK WORDS", SizeOption(false, 3), 1);
    const int last = symbol.matrix.Columns() - 1;
    for (int i = 0; i <= last; i += 2) {
        symbol.matrix.Toggle(0, i);
        symbol.matrix.Toggle(last, i);
        symbol.matrix.Toggle(i, 0);
    }
    symtest::Scene scene = RenderWith(symbol, {.moduleSize = 4.0});
    AztecReader reader;
    const auto o = reader.Read(scene.image);
    EXPECT_EQ(o.result, -8);
    EXPECT_EQ(o.status, -8);
    EXPECT_EQ(o.record, nullptr);
}

// Writes a mode message (layers, data codewords) with valid check words.
void WriteModeMessage(symtest::ModuleMatrix& m, bool compact, int layers, int dataCodewords) {
    std::vector<uint16_t> data;
    if (compact) {
        const unsigned v = static_cast<unsigned>((layers - 1) << 6 | (dataCodewords - 1));
        data = {static_cast<uint16_t>(v >> 4), static_cast<uint16_t>(v & 15)};
    } else {
        const unsigned v = static_cast<unsigned>((layers - 1) << 11 | (dataCodewords - 1));
        data = {static_cast<uint16_t>(v >> 12), static_cast<uint16_t>(v >> 8 & 15), static_cast<uint16_t>(v >> 4 & 15),
                static_cast<uint16_t>(v & 15)};
    }
    const std::vector<uint16_t> words = symtest::RsEncodeAztec(4, data, compact ? 5 : 6);
    const int h = m.Columns() / 2, d = compact ? 5 : 7, span = d - 2;
    size_t bit = 0;
    auto put = [&](int x, int y, int t) {
        if (!compact && t == 0) return;
        m.SetDark(h + y, h + x, (words[bit / 4] >> (3 - bit % 4)) & 1);
        ++bit;
    };
    for (int t = -span; t <= span; ++t) put(t, -d, t);
    for (int t = -span; t <= span; ++t) put(d, t, t);
    for (int t = span; t >= -span; --t) put(t, d, t);
    for (int t = span; t >= -span; --t) put(-d, t, t);
}

TEST(AztecImages, ModeMessageWithoutCheckWordsIsNotASymbol) {
    symtest::EncodedSymbol symbol = EncodeAztec("NO CHECK WORDS", SizeOption(false, 1));
    WriteModeMessage(symbol.matrix, false, 1, 21);  // 21 data words of 21
    symtest::Scene scene = RenderWith(symbol, {.moduleSize = 4.0});
    AztecReader reader;
    const auto o = reader.Read(scene.image);
    EXPECT_EQ(o.result, -1);
    EXPECT_EQ(o.status, -1);
}

TEST(AztecImages, CornerOutsideTheImageRejectsTheSymbol) {
    const symtest::EncodedSymbol symbol = EncodeAztec("EDGE", SizeOption(false, 2), 4);
    symtest::Placement at;
    at.moduleSize = 4.0;
    at.quietZone = 0;
    symtest::Effects fx;
    fx.width = 23 * 4 - 4;  // the last column of modules cut off
    fx.height = 23 * 4 + 20;
    at.centerX = 23 * 2;
    at.centerY = fx.height / 2.0;
    symtest::Scene scene = symtest::Render(symbol, at, fx);
    AztecReader reader;
    const auto o = reader.Read(scene.image);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.count, 0);
}

// A compact symbol filled to capacity: 36 data words and 4 check words.
// Two words are damaged, which the code corrects, but random words pass such
// a correction about one time in five. It stands when the damaged modules
// read close to their threshold, as misread modules of a blurred symbol do,
// and not when they read as plainly as every other module.
TEST(AztecImages, CorrectionsTheReadingsContradictAreRefused) {
    std::string text;
    for (int i = 0; i < 42; ++i) text += static_cast<char>('A' + i * 7 % 26);
    const symtest::EncodedSymbol symbol = EncodeAztec(text, SizeOption(true, 2));
    const symdec::aztec::SymbolKind kind{true, 2};
    const int h = symdec::aztec::HalfSize(kind), wordBits = symdec::aztec::CodewordBits(kind);
    symtest::EncodedSymbol damaged = symbol;
    int bit = 0;
    symdec::aztec::ForEachLayerModule(kind, [&](int x, int y) {
        if (bit == 5 * wordBits || bit == 20 * wordBits) damaged.matrix.Toggle(h + y, h + x);
        ++bit;
    });
    const symtest::Scene intact = RenderWith(symbol, {.moduleSize = 4.0});
    // How far the damaged modules' grey moves from their colour towards the other.
    for (const double shift : {0.6, 1.0}) {
        SCOPED_TRACE(shift);
        symtest::Scene scene = RenderWith(damaged, {.moduleSize = 4.0});
        for (int y = 0; y < scene.image.Height(); ++y) {
            for (int x = 0; x < scene.image.Width(); ++x) {
                const double from = intact.image.At(x, y), to = scene.image.At(x, y);
                scene.image.At(x, y) = static_cast<unsigned char>(std::lround(from + (to - from) * shift));
            }
        }
        AztecReader reader;
        const auto o = reader.Read(scene.image);
        if (shift < 1) {
            ASSERT_EQ(o.result, 1);
            EXPECT_EQ(o.Text(), text);
            EXPECT_EQ(o.record->dataCodewords, 36);
            EXPECT_EQ(o.record->correctedCount, 2);
        } else {
            EXPECT_EQ(o.result, -8);
            EXPECT_EQ(o.status, -8);
            EXPECT_EQ(o.record, nullptr);
        }
    }
}

// Every option set is a decoder of its own: two decode at once. (Checked
// with ThreadSanitizer too: configure with -fsanitize=thread in
// CMAKE_CXX_FLAGS and the linker flags, and run this test.)
TEST(AztecImages, TwoOptionSetsOnTwoThreads) {
    const symtest::EncodedSymbol a = EncodeAztec("THREAD ONE", SizeOption(true, 2));
    const symtest::EncodedSymbol b = EncodeAztec("thread two, full range", SizeOption(false, 5));
    symtest::Scene sceneA = RenderWith(a, {.moduleSize = 4.0, .angle = 30});
    symtest::Scene sceneB = RenderWith(b, {.moduleSize = 3.0, .angle = 200});
    AzDecoder* decoder = Connect_AZ_Decoder(600, 600);
    AzOptionSet* setA = Create_AZ_Options(decoder, nullptr);
    AzOptionSet* setB = Create_AZ_Options(decoder, nullptr);
    auto run = [](AzOptionSet* set, symtest::Image* image, const std::string* expected, int* good) {
        for (int i = 0; i < 5; ++i) {
            if (Decode_AZ_Bits(set, image->Height(), image->Width(), image->Rows()) != 1) continue;
            const AzResult* r = Get_AZ_Info(set, 0);
            if (std::string(r->text, static_cast<size_t>(r->length)) == *expected) ++*good;
        }
    };
    int goodA = 0, goodB = 0;
    std::thread threadA(run, setA, &sceneA.image, &a.text, &goodA);
    std::thread threadB(run, setB, &sceneB.image, &b.text, &goodB);
    threadA.join();
    threadB.join();
    EXPECT_EQ(goodA, 5);
    EXPECT_EQ(goodB, 5);
    Delete_AZ_Options(&setA);
    Delete_AZ_Options(&setB);
    Disconnect_AZ_Decoder(&decoder);
}

}  // namespace
}  // namespace aztest
