// Two hundred generated scenes without a symbol (text-like stripes, blobs,
// texture, gratings, uneven light, blur and noise) give no result of any
// default symbology.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "linear/support/linear_decode.h"
#include "support/random.h"
#include "support/renderer.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A cluttered scene drawn from `seed`.
symtest::Image ClutteredScene(uint32_t seed) {
    symtest::Random random(seed);
    const symtest::Effects fx{.width = kWidth,
                              .height = kHeight,
                              .backgroundLevel = random.Int(120, 235),
                              .clutter = random.Uniform(0.2, 1.0),
                              .illuminationGradient = random.Uniform(0.0, 0.4),
                              .gradientAngleDegrees = random.Uniform(0.0, 360.0),
                              .vignette = random.Uniform(0.0, 0.4),
                              .blurSigma = random.Uniform(0.0, 1.5),
                              .noiseSigma = random.Uniform(0.0, 10.0),
                              .seed = seed};
    return symtest::Render({}, fx).image;
}

// A grating of even bars, tilted, with periods that change along it: the
// bars of a symbol without any of its characters.
symtest::Image Grating(uint32_t seed) {
    symtest::Random random(seed);
    const double angle = random.Uniform(0.0, 3.14159265);
    const double c = std::cos(angle), s = std::sin(angle);
    const double period = random.Uniform(3.0, 12.0), chirp = random.Uniform(0.0, 0.02);
    const int dark = random.Int(10, 90), light = random.Int(150, 240);
    symtest::Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double u = c * x + s * y;
            const double phase = u / (period * (1.0 + chirp * u / 10.0));
            image.At(x, y) = static_cast<unsigned char>(phase - std::floor(phase) < 0.5 ? dark : light);
        }
    return image;
}

TEST(NoSymbolImages, GiveNoResult) {
    lineartest::Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.maxResults = 10; });
    for (uint32_t k = 0; k < 200; ++k) {
        symtest::Image image = k % 10 == 9 ? Grating(k) : ClutteredScene(k);
        const auto reads = decoder.Decode(image, set);
        EXPECT_TRUE(reads.empty()) << "scene " << k << ": " << reads[0].identifier << " " << reads[0].text;
        EXPECT_EQ(GetL_ImageInfo(set)->count, 0) << "scene " << k;
    }
}

}  // namespace
