// Rendered symbols decoded through the exported functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qr/decoder.h"
#include "qr/qr_api.h"

namespace {

using qrtest::Decoded;
using qrtest::DecodeImage;
using qrtest::QrSymbol;
using qrtest::Units;

// Text of a given length from a mix of digits, capitals and other bytes.
std::string TextFor(int version, int length) {
    std::string text;
    for (int i = 0; text.size() < static_cast<size_t>(length); ++i) {
        text += i % 3 == 0 ? "0123456789" : i % 3 == 1 ? "QR CODE " : "symdec/";
        text += std::to_string(version);
    }
    return text.substr(0, static_cast<size_t>(length));
}

void ExpectDecoded(const Decoded& d, const std::string& text, const std::string& what) {
    ASSERT_EQ(d.info.status, QR_DECODED) << what;
    ASSERT_EQ(d.info.count, 1) << what;
    EXPECT_EQ(d.texts[0], Units(text)) << what;
}

// Every version once, at 2 to 8 pixels per module (3 or more from version 20
// on), every level, at rotations that include 45 degrees.
TEST(QrEndToEnd, EveryVersion) {
    for (int version = 1; version <= 40; ++version) {
        const int level = 1 + version % 4;
        const std::string text = TextFor(version, 10 + 3 * version);
        const double module = version < 20 ? 2.0 + version % 7 : 3.0 + version % 2;
        const double angle = version == 9 ? 45.0 : (version * 37) % 360;
        symtest::Placement at{.moduleSize = module, .angleDegrees = angle};
        const symtest::Scene scene = symtest::Render(QrSymbol(text, version, level), at, {.blurSigma = 0.5, .noiseSigma = 2.0});
        const Decoded d = DecodeImage(scene.image);
        ExpectDecoded(d, text, "version " + std::to_string(version));
        if (d.info.count == 1) {
            EXPECT_EQ(d.results[0].version, version);
            EXPECT_EQ(d.results[0].ecLevel, "LMQH"[level - 1]);
            EXPECT_EQ(d.results[0].micro, 0);
        }
    }
}

TEST(QrEndToEnd, Perspective) {
    const std::string text = "PERSPECTIVE 0123456789";
    for (int i = 0; i < 4; ++i) {
        const double d = 5.0 + 2 * i;
        symtest::Placement at{.moduleSize = 4.0, .angleDegrees = 25.0 * i};
        at.cornerShift = {symtest::Point{-d, -d / 2}, symtest::Point{d, d / 3}, symtest::Point{0, 0}, symtest::Point{d / 2, -d}};
        const symtest::Scene scene = symtest::Render(QrSymbol(text, 4 + i), at, {.blurSigma = 0.6, .noiseSigma = 2.0});
        ExpectDecoded(DecodeImage(scene.image), text, "tilt " + std::to_string(i));
    }
}

// M1 to M4 at four rotations, as printed and mirrored, with Micro QR only
// and with both kinds.
TEST(QrEndToEnd, MicroQr) {
    const std::string texts[] = {"12345", "ABC12", "Micro3", "Micro QR 4"};
    for (int version = 1; version <= 4; ++version) {
        for (int turn = 0; turn < 4; ++turn) {
            for (bool mirrored : {false, true}) {
                symtest::Placement at{.moduleSize = 5.0, .quietZone = 2.0, .angleDegrees = 90.0 * turn + 7.0 * version};
                at.mirrored = mirrored;
                const symtest::Scene scene = symtest::Render(QrSymbol(texts[version - 1], version, -1, true), at,
                                                             {.blurSigma = 0.5, .noiseSigma = 2.0});
                for (int kinds : {1, 2}) {
                    const std::string what = "M" + std::to_string(version) + " turn " + std::to_string(turn) +
                                             (mirrored ? " mirrored" : "") + " kinds " + std::to_string(kinds);
                    const Decoded d = DecodeImage(scene.image, {1, 1, 3, 0, 0, 0, 0, 0, kinds, 0});
                    ExpectDecoded(d, texts[version - 1], what);
                    if (d.info.count != 1) continue;
                    EXPECT_EQ(d.results[0].micro, 1);
                    EXPECT_EQ(d.results[0].version, version);
                    EXPECT_EQ(d.results[0].mirrored, mirrored ? 1 : 0);
                }
            }
        }
    }
}

// Small modules under blur: the lone dark modules of the timing lines stay
// lighter than the finder pattern's threshold, or a corner of the finder
// lands a module off, which leaves the orientation and the format
// information to the fallback that reads sampled grids (the first four).
// The next four fail when that fallback takes a format word three bits off
// its codeword: a wrong size or corner then passes before the right one is
// sampled. The ninth is located the ordinary way with a format read wrongly
// from single pixels, and decodes only when the fallback locates it once
// more. In the last three a walk off the finder stops a module off, and one
// corner of the finder's outline is taken from the other three.
TEST(QrEndToEnd, MicroQrWithFaintTimingModules) {
    struct Case {
        const char* text;
        int version;
        double module;
        double blur;  // in modules
        double inkSpread;
        int turn;
        uint32_t seed;
    };
    const Case cases[] = {
        {"FAINT 12", 4, 2.5, 0.3, -0.1, 0, 12}, {"FAINT 12", 4, 2.5, 0.3, 0.0, 0, 16},
        {"FAINT 12", 4, 3.0, 0.3, 0.0, 3, 43},  {"FAINT 12", 4, 3.0, 0.3, 0.1, 3, 47},
        {"12345678", 2, 3.0, 0.2, 0.0, 0, 28},  {"12345678", 3, 2.5, 0.2, 0.1, 2, 106},
        {"12345678", 4, 3.0, 0.2, 0.0, 0, 220}, {"12345678", 4, 4.0, 0.2, 0.0, 0, 268},
        {"12345678", 4, 3.5, 0.3, 0.0, 0, 256}, {"12345678", 2, 2.5, 0.2, -0.1, 2, 2},
        {"12345678", 3, 2.5, 0.3, -0.1, 2, 110}, {"12345678", 4, 3.0, 0.2, -0.1, 2, 218},
    };
    for (const Case& c : cases) {
        symtest::Placement at{.moduleSize = c.module, .quietZone = 2.0, .angleDegrees = 90.0 * c.turn + 27.0};
        at.inkSpread = c.inkSpread;
        at.darkLevel = 50;
        at.lightLevel = 190;
        const symtest::Effects effects{.blurSigma = c.blur * c.module, .noiseSigma = 4.0, .seed = c.seed};
        const symtest::Scene scene = symtest::Render(QrSymbol(c.text, c.version, -1, true), at, effects);
        ExpectDecoded(DecodeImage(scene.image), c.text, "seed " + std::to_string(c.seed));
    }
}

TEST(QrEndToEnd, SeveralSymbolsAndMicroBesideQr) {
    std::vector<symtest::SymbolInScene> symbols = {
        {QrSymbol("FIRST", 2), {.moduleSize = 4.0, .centerX = 90, .centerY = 90, .angleDegrees = 10}},
        {QrSymbol("SECOND", 3), {.moduleSize = 4.0, .centerX = 290, .centerY = 100, .angleDegrees = 200}},
        {QrSymbol("MICRO", 3, -1, true), {.moduleSize = 5.0, .quietZone = 2.0, .centerX = 180, .centerY = 270}},
    };
    const symtest::Scene scene = symtest::Render(symbols, {.width = 400, .height = 360, .blurSigma = 0.5, .noiseSigma = 2.0});
    const Decoded d = DecodeImage(scene.image, {5, 1, 1, 0, 0, 0, 0, 0, 2, 0});
    ASSERT_EQ(d.info.status, QR_DECODED);
    ASSERT_EQ(d.info.count, 3);
    std::vector<std::u16string> texts = d.texts;
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"FIRST", u"MICRO", u"SECOND"}));
    // QR Code only: the Micro QR symbol is not reported.
    EXPECT_EQ(DecodeImage(scene.image, {5, 1, 1, 0, 0, 0, 0, 0, 0, 0}).info.count, 2);
}

// Print closer to a symbol than its quiet zone (a dark label beside the
// top-right finder pattern, as on many photographed packages) fails the
// quiet-zone test; the triple is still read once the strict search is over.
TEST(QrEndToEnd, DarkPrintInTheQuietZone) {
    const std::string text = "QUIET ZONE";
    const symtest::Scene clean = symtest::Render(QrSymbol(text, 2), {.moduleSize = 4.0, .quietZone = 6.0});
    symtest::Image image = clean.image;
    const symtest::RenderedSymbol& symbol = clean.symbols[0];
    const symtest::Point from = symbol.ModuleToImage(26.5, -2.0), to = symbol.ModuleToImage(30.0, 9.0);
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y) {
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) image.At(x, y) = 20;
    }
    ExpectDecoded(DecodeImage(image), text, "label beside the symbol");
}

// A dark rule printed along the right or bottom side, just beyond a narrow
// quiet zone, draws the fitted edge off the symbol; the outline searched
// outwards from the finder patterns still finds the symbol's own edge.
TEST(QrEndToEnd, RuleAlongTheSymbolEdge) {
    struct Case {
        bool bottom;
        double gap;  // modules between the symbol and the rule
        double width;
    };
    const std::string text = "RULED 0123";
    const int n = 29;
    const symtest::Scene clean = symtest::Render(QrSymbol(text, 3), {.moduleSize = 4.0, .quietZone = 6.0, .angleDegrees = 12.0});
    const symtest::RenderedSymbol& symbol = clean.symbols[0];
    for (const Case& c : {Case{false, 1.0, 1.0}, Case{false, 1.0, 2.0}, Case{true, 0.5, 2.0}, Case{true, 1.0, 1.0}}) {
        symtest::Image image = clean.image;
        for (double along = -6.0; along < n + 6.0; along += 0.1) {
            for (double across = n + c.gap; across < n + c.gap + c.width; across += 0.1) {
                const symtest::Point p = c.bottom ? symbol.ModuleToImage(along, across) : symbol.ModuleToImage(across, along);
                image.At(static_cast<int>(p.x), static_cast<int>(p.y)) = 25;
            }
        }
        ExpectDecoded(DecodeImage(image), text, (c.bottom ? "bottom, gap " : "right, gap ") + std::to_string(c.gap));
    }
}

// A dark object over the corner opposite the corner finder pattern (a key on
// a tag, a thumb) pulls two fitted edges off the symbol: the grid fails to
// decode, or (the object reaching further out) no version fits it at all.
// The grid mapped through the finder patterns and the bottom-right alignment
// pattern reads it, the lost modules left to the error correction.
TEST(QrEndToEnd, CornerCoveredBeyondTheAlignmentPattern) {
    struct Case {
        int version;
        int level;
        double from;   // modules before the far corner where the cover starts
        double reach;  // modules beyond the corner where it ends
    };
    const std::string text = "OCCLUDED 42";
    for (const Case& c : {Case{2, 4, 7.0, 2.0}, Case{3, 3, 6.0, 2.0}, Case{5, 4, 5.0, 2.0}, Case{2, 4, 7.0, 4.0},
                          Case{3, 3, 6.0, 4.0}, Case{5, 4, 5.0, 6.0}}) {
        const double n = 17 + 4 * c.version, reach = c.reach;
        const symtest::Scene clean = symtest::Render(QrSymbol(text, c.version, c.level), {.moduleSize = 4.0, .quietZone = 6.0, .angleDegrees = 10.0});
        symtest::Image image = clean.image;
        // A triangle over the corner, cut along the anti-diagonal.
        const double start = n - c.from, extent = n + reach - start;
        for (double v = start; v < n + reach; v += 0.1) {
            for (double u = start; u < n + reach; u += 0.1) {
                if ((u - start) + (v - start) < 0.6 * extent) continue;
                const symtest::Point p = clean.symbols[0].ModuleToImage(u, v);
                image.At(static_cast<int>(p.x), static_cast<int>(p.y)) = 30;
            }
        }
        ExpectDecoded(DecodeImage(image), text, "version " + std::to_string(c.version) + " reach " + std::to_string(c.reach));
    }
}

TEST(QrEndToEnd, BlurredImageWithSharpening) {
    const std::string text = "SHARPEN ME";
    symtest::Placement at{.moduleSize = 4.0, .angleDegrees = 20.0};
    const symtest::Scene scene = symtest::Render(QrSymbol(text, 5), at, {.blurSigma = 2.5, .noiseSigma = 1.0});
    EXPECT_NE(DecodeImage(scene.image, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}).info.status, QR_DECODED);
    ExpectDecoded(DecodeImage(scene.image, {1, 1, 1, 0, 0, 0, 0, 1, 0, 0}), text, "sharpened");
}

TEST(QrEndToEnd, UnevenLightWithBandBinarisation) {
    const std::string text = "BANDS OF LIGHT";
    symtest::Placement at{.moduleSize = 4.0, .angleDegrees = 20.0};
    const symtest::Scene scene = symtest::Render(QrSymbol(text, 5), at,
                                                 {.illuminationGradient = 0.6, .gradientAngleDegrees = 90.0, .blurSigma = 0.5, .noiseSigma = 2.0});
    symtest::Image image = scene.image;
    qrtest::QrApi api(image.Height(), image.Width(), {3, 1, 1, 0, 1, 0, 0, 2, 0, 0});
    const Decoded d = api.Decode(image);
    ExpectDecoded(d, text, "band binarisation");
    // The binarisation leaves a two-level image and forces one symbol and
    // relaxed geometry on the set.
    for (unsigned char pixel : image.Pixels()) ASSERT_TRUE(pixel == 0 || pixel == 255);
    EXPECT_EQ(api.set()->options.maxSymbols, 1);
    EXPECT_EQ(api.set()->options.relaxedGeometry, 1);
    EXPECT_EQ(api.set()->options.qualityGrading, 0);
    EXPECT_EQ(d.results[0].polarity, 1);
    // Light modules on dark: the binariser inverts, and the result says so.
    symtest::Placement inverted = at;
    inverted.inverted = true;
    const symtest::Scene dark = symtest::Render(QrSymbol(text, 5), inverted, {.backgroundLevel = 30, .blurSigma = 0.5, .noiseSigma = 2.0});
    const Decoded d2 = DecodeImage(dark.image, {1, 3, 1, 0, 0, 0, 0, 2, 0, 0});
    ExpectDecoded(d2, text, "inverted band binarisation");
    if (d2.info.count == 1) {
        EXPECT_EQ(d2.results[0].polarity, 2);
    }
}

TEST(QrEndToEnd, DemonstrationRecord) {
    const std::string text = "https://example.com/symdec64?q=1";
    symtest::Placement at{.moduleSize = 3.5, .angleDegrees = 135.0, .mirrored = true};
    const symtest::Scene scene = symtest::Render(QrSymbol(text), at, {.blurSigma = 0.7, .noiseSigma = 3.0});
    const Decoded d = DecodeImage(scene.image);
    ExpectDecoded(d, text, "demonstration");
    if (d.info.count == 1) {
        EXPECT_EQ(d.results[0].mirrored, 1);
        EXPECT_GT(d.results[0].quality.symbolContrast, 50.0f);
        EXPECT_EQ(d.results[0].quality.decodeGrade, 4.0f);
    }
}

}  // namespace
