// Code 128 and GS1-128 symbols rendered with libzint, decoded through the
// linear family's C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "linear/support/linear_decode.h"
#include "support/renderer.h"

namespace {

using lineartest::Decoder;
using symtest::Effects;
using symtest::Placement;

// Wraps symtest::Encode with a fixed height of 15. It defaults to plain data mode and Code 128, so
// callers need to name only the input mode or the symbology when they differ. With ESCAPE_MODE,
// libzint turns a literal backslash sequence such as "\\x01" into the byte it names.
symtest::EncodedSymbol encode(const std::string& data, int inputMode = DATA_MODE,
                              int symbology = BARCODE_CODE128) {
    return symtest::Encode(
        {.symbology = symbology, .data = data, .inputMode = inputMode, .height = 15.0f});
}

// A zero width stands for "no canvas given", so a 480 by 360 image is used instead. The comma
// expression sets the height as well, replacing any height the caller passed.
symtest::Scene render(const symtest::EncodedSymbol& symbol, Placement at, Effects fx = {}) {
    if (fx.width == 0) fx.width = 480, fx.height = 360;
    return symtest::Render(symbol, at, fx);
}

// Each input is decoded on its own. The expected text is the encoder's symbol.text, which already
// holds the bytes after escape processing, not the backslash source. "]C0" is the plain Code 128
// identifier, and status 0 marks a clean read.
TEST(Code128Images, CodeSetsAndShifts) {
    Decoder decoder;
    const char* inputs[] = {
        "Hello World",             // code set B
        "0123456789012345",        // code set C
        "ABC\\x01\\x02DEF\\x09",   // code set A with control characters
        "abc\\x01def",             // B with a shift to A
        "AB12345678cd",            // B, C, B
    };
    for (const char* input : inputs) {
        const auto symbol = encode(input, ESCAPE_MODE);
        auto scene = render(symbol, {.moduleSize = 2.0, .quietZone = 12.0});
        const auto reads = decoder.Decode(scene.image);
        ASSERT_EQ(reads.size(), 1u) << input;
        EXPECT_EQ(reads[0].text, symbol.text) << input;
        EXPECT_EQ(reads[0].identifier, "]C0") << input;
        EXPECT_EQ(reads[0].status, 0) << input;
    }
}

// The brackets around application identifiers are dropped from the output. Only the
// variable-length field 10 that is followed by another field gets a GS (0x1d). The fixed-length 01
// and the final 17 get none. The literal is split so that "\x1d" does not absorb the hex digits
// "17" that follow.
TEST(Code128Images, Gs1StartsWithFnc1AndSeparatesFieldsWithGs) {
    Decoder decoder;
    const auto symbol = encode("[01]09501101020917[10]AB12[17]251231", GS1_MODE, BARCODE_GS1_128);
    // The longer GS1 symbol gets a 640 by 240 canvas instead of the helper's default.
    auto scene = render(symbol, {.moduleSize = 2.0, .quietZone = 12.0}, {.width = 640, .height = 240});
    const auto reads = decoder.Decode(scene.image);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, "]C1");
    EXPECT_EQ(reads[0].text, "0109501101020917" "10AB12\x1d" "17251231");
}

double distance(symtest::Point a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

// The angles include values that are not multiples of 45 and values past 180. The seed is derived
// from the angle, so each image has its own noise but is the same on every run.
TEST(Code128Images, AnyRotationWithBlurAndNoise) {
    Decoder decoder;
    const auto symbol = encode("Rot-8 q");
    const double module = 2.5;
    for (double angle : {0.0, 23.0, 45.0, 90.0, 137.0, 181.0, 260.0, 315.0}) {
        auto scene = render(symbol, {.moduleSize = module, .quietZone = 10.0, .angleDegrees = angle},
                            {.width = 480, .height = 480, .blurSigma = 0.7, .noiseSigma = 4.0,
                             .seed = static_cast<uint32_t>(angle) + 3});
        const auto reads = decoder.Decode(scene.image);
        ASSERT_EQ(reads.size(), 1u) << angle;
        EXPECT_EQ(reads[0].text, "Rot-8 q") << angle;
        // Every reported corner lies within two modules of a corner of the symbol.
        const auto& truth = scene.symbols[0].corners;
        for (int k = 0; k < 4; ++k) {
            // The flat corner array is read with y at the even index and x at the odd one. Each
            // reported corner is matched to whichever true corner is nearest, so corner order is
            // not tested. The tolerance is 2 × 2.5 = 5 pixels.
            const double x = reads[0].record.corners[2 * k + 1], y = reads[0].record.corners[2 * k];
            double nearest = 1e9;
            for (const auto& corner : truth) nearest = std::min(nearest, distance(corner, x, y));
            EXPECT_LT(nearest, 2 * module) << angle << " corner " << k;
        }
    }
}

TEST(Code128Images, SeveralSymbolsAreEachReportedOnce) {
    Decoder decoder;
    // The option set raises the result limit to 10. Without it, the next test expects a single
    // read.
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.maxResults = 10; });
    const char* texts[] = {"first 1", "second 22", "third 333"};
    std::vector<symtest::SymbolInScene> symbols;
    // Each row holds centerX, centerY and the angle in degrees.
    const double positions[3][3] = {{170, 120, 0}, {480, 150, 90}, {300, 380, 30}};
    for (int k = 0; k < 3; ++k)
        symbols.push_back({encode(texts[k]), {.moduleSize = 2.0, .quietZone = 10.0,
                                              .centerX = positions[k][0], .centerY = positions[k][1],
                                              .angleDegrees = positions[k][2]}});
    auto scene = symtest::Render(symbols, {.width = 640, .height = 480, .noiseSigma = 2.0});
    const auto reads = decoder.Decode(scene.image, set);
    // A multiset keeps duplicates, so a symbol reported twice would add an extra entry and break
    // the equality.
    std::multiset<std::string> found;
    for (const auto& read : reads) found.insert(read.text);
    EXPECT_EQ(found, (std::multiset<std::string>{"first 1", "second 22", "third 333"}));
}

TEST(Code128Images, MaximumOneResultStopsAtTheFirst) {
    Decoder decoder;
    std::vector<symtest::SymbolInScene> symbols = {
        {encode("left"), {.moduleSize = 2.0, .quietZone = 10.0, .centerX = 160, .centerY = 120}},
        {encode("right"), {.moduleSize = 2.0, .quietZone = 10.0, .centerX = 480, .centerY = 360}}};
    auto scene = symtest::Render(symbols, {.width = 640, .height = 480});
    EXPECT_EQ(decoder.Decode(scene.image).size(), 1u);
}

// symtest::Render is called directly, so the canvas comes from default Effects. The read is still
// returned, with status 8, while the image-level status stays 0.
TEST(Code128Images, ASymbolAgainstTheImageBorderHasNoQuietZone) {
    Decoder decoder;
    const auto symbol = encode("Border");
    // The image ends three modules before the first bar.
    auto scene = symtest::Render(symbol, {.moduleSize = 2.0, .quietZone = 3.0});
    const auto reads = decoder.Decode(scene.image);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].text, "Border");
    EXPECT_EQ(reads[0].status, 8);
    EXPECT_EQ(GetL_ImageInfo(decoder.Handle())->status, 0);
}

TEST(Code128Images, AWrongCheckCharacterIsNotReported) {
    Decoder decoder;
    auto symbol = encode("Check");
    // Replace the check character (the 11 modules before the stop) by value 1 (the right one is 0).
    const int columns = symbol.matrix.Columns();
    const char one[] = "11001101100";
    for (int row = 0; row < symbol.matrix.Rows(); ++row)
        for (int k = 0; k < 11; ++k) symbol.matrix.SetDark(row, columns - 24 + k, one[k] == '1');
    auto scene = render(symbol, {.moduleSize = 2.0, .quietZone = 12.0});
    EXPECT_TRUE(decoder.Decode(scene.image).empty());
    // With the check failing, nothing is reported, but the handle's image status records 2.
    EXPECT_EQ(GetL_ImageInfo(decoder.Handle())->status, 2);
}

TEST(Code128Images, ImagesWithoutSymbolsGiveNothing) {
    Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.maxResults = 10; });
    // Six scenes with no symbol, each with more clutter and noise than the last. The result limit
    // is raised to 10 so that any false positive would show up.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Effects fx{.width = 480, .height = 360, .clutter = 0.2 * seed, .illuminationGradient = 0.3,
                   .blurSigma = 0.5, .noiseSigma = 2.0 * seed, .seed = seed};
        auto scene = symtest::Render({}, fx);
        EXPECT_TRUE(decoder.Decode(scene.image, set).empty()) << seed;
    }
    // Regular stripes that look like bars but form no symbol.
    symtest::Image stripes(480, 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 480; ++x) stripes.At(x, y) = ((x / 3 + y / 40) % 2) ? 220 : 30;
    EXPECT_TRUE(decoder.Decode(stripes, set).empty());
}

}  // namespace
