#include "synthetic_corpus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace symbench {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The ranges each tier draws its imaging conditions from.
struct TierStyle {
    double moduleMin, moduleMax;  // preferred pixels per module (less when the symbol must fit)
    bool anyAngle;
    double tilt;                  // largest tilt of the symbol's plane away from the camera, degrees
    double blurMin, blurMax;      // Gaussian sigma, fraction of a module
    double noiseMin, noiseMax;    // grey levels
    int darkMin, darkMax, lightMin, lightMax;
    double spread;                // ink spread up to +-spread modules
    double gradientMax, vignetteMax;
    double clutterMin, clutterMax;
    int backgroundMin, backgroundMax;
    double fill;                  // largest share of the image the symbol may take
};

const TierStyle& Style(Tier tier) {
    static const TierStyle kClean{3.0, 8.0, false, 0.0, 0.05, 0.1, 1, 3, 15, 30, 215, 235, 0.0, 0.0, 0.0, 0, 0, 190, 210, 0.92};
    static const TierStyle kModerate{2.5, 7.0, true, 0.0, 0.15, 0.3, 3, 7, 20, 70, 170, 235, 0.1, 0.2, 0.1, 0, 0, 150, 220, 0.9};
    static const TierStyle kHard{2.5, 6.0, true, 40.0, 0.3, 0.45, 5, 10, 50, 100, 150, 210, 0.2, 0.3, 0.3, 0.4, 1.0, 90, 200, 0.8};
    switch (tier) {
        case Tier::kClean: return kClean;
        case Tier::kModerate: return kModerate;
        default: return kHard;
    }
}

// FNV-1a over the inputs: one independent random stream per image.
uint32_t ImageSeed(uint32_t seed, const std::string& key, Tier tier, int index) {
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t byte) { hash = (hash ^ byte) * 16777619u; };
    for (char c : key) mix(static_cast<unsigned char>(c));
    for (uint32_t value : {seed, static_cast<uint32_t>(tier), static_cast<uint32_t>(index)})
        for (int shift = 0; shift < 32; shift += 8) mix((value >> shift) & 0xFF);
    return hash;
}

symtest::EncodedSymbol EncodeRandom(const Symbology& symbology, symtest::Random& random) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            return symtest::Encode(symbology.makeSpec(random));
        } catch (const std::runtime_error&) {
            // libzint refused this draw (data too long for the size, ...): draw again.
        }
    }
    throw std::runtime_error("libzint refused 100 random inputs for " + symbology.name);
}

// Perspective as a camera sees it: the grid's plane turned by `tiltDegrees`
// about an in-plane axis at `axisAngle`, projected with focal length
// `focal` (pixels). Returns the shifts of the drawn grid corners.
std::array<symtest::Point, 4> TiltShifts(const symtest::ModuleMatrix& matrix, const symtest::Placement& at,
                                         double tiltDegrees, double axisAngle, double focal) {
    const double halfW = matrix.Columns() * at.moduleSize / 2, halfH = matrix.Height() * at.moduleSize / 2;
    const double rotation = at.angleDegrees * kPi / 180.0, tilt = tiltDegrees * kPi / 180.0;
    const double ax = std::cos(axisAngle), ay = std::sin(axisAngle);
    const symtest::Point local[4] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    std::array<symtest::Point, 4> shifts;
    for (int i = 0; i < 4; ++i) {
        // The corner as drawn (rotated), then turned about the axis (Rodrigues) and projected.
        const double x = local[i].x * std::cos(rotation) - local[i].y * std::sin(rotation);
        const double y = local[i].x * std::sin(rotation) + local[i].y * std::cos(rotation);
        const double along = (ax * x + ay * y) * (1 - std::cos(tilt));
        const double tx = x * std::cos(tilt) + ax * along, ty = y * std::cos(tilt) + ay * along;
        const double tz = (ax * y - ay * x) * std::sin(tilt);
        const double scale = focal / (focal + tz);
        shifts[static_cast<size_t>(i)] = {tx * scale - x, ty * scale - y};
    }
    return shifts;
}

}  // namespace

const char* TierName(Tier tier) {
    switch (tier) {
        case Tier::kClean: return "clean";
        case Tier::kModerate: return "moderate";
        default: return "hard";
    }
}

std::optional<Tier> ParseTier(const std::string& name) {
    for (Tier tier : {Tier::kClean, Tier::kModerate, Tier::kHard})
        if (name == TierName(tier)) return tier;
    return std::nullopt;
}

BenchImage MakeBenchImage(const Symbology& symbology, Tier tier, int index, uint32_t seed, int width, int height) {
    const TierStyle& style = Style(tier);
    symtest::Random random(ImageSeed(seed, symbology.key, tier, index));
    symtest::EncodedSymbol symbol = EncodeRandom(symbology, random);

    symtest::Placement at;
    at.quietZone = symbology.quietZone;
    at.angleDegrees = style.anyAngle ? random.Uniform(0.0, 360.0) : 0.0;
    // The largest module size at which the rotated label fits the image.
    const double angle = at.angleDegrees * kPi / 180.0;
    const double labelW = symbol.matrix.Columns() + 2 * at.quietZone, labelH = symbol.matrix.Height() + 2 * at.quietZone;
    const double extentX = labelW * std::abs(std::cos(angle)) + labelH * std::abs(std::sin(angle));
    const double extentY = labelW * std::abs(std::sin(angle)) + labelH * std::abs(std::cos(angle));
    const double fits = style.fill * std::min(width / extentX, height / extentY);
    at.moduleSize = std::min(random.Uniform(style.moduleMin, style.moduleMax), fits);

    at.cornerShift = TiltShifts(symbol.matrix, at, random.Uniform(0.0, style.tilt), random.Uniform(0.0, 2 * kPi),
                                2.0 * std::max(width, height));
    double maxShift = 0.0;
    for (const symtest::Point& shift : at.cornerShift) maxShift = std::max(maxShift, std::hypot(shift.x, shift.y));
    // Anywhere the label stays inside the image.
    const double halfX = extentX * at.moduleSize / 2 + maxShift, halfY = extentY * at.moduleSize / 2 + maxShift;
    at.centerX = halfX < width / 2.0 ? random.Uniform(halfX, width - halfX) : width / 2.0;
    at.centerY = halfY < height / 2.0 ? random.Uniform(halfY, height - halfY) : height / 2.0;
    at.inkSpread = random.Uniform(-style.spread, style.spread);
    at.darkLevel = random.Int(style.darkMin, style.darkMax);
    at.lightLevel = random.Int(style.lightMin, style.lightMax);

    symtest::Effects effects;
    effects.width = width;
    effects.height = height;
    effects.backgroundLevel = random.Int(style.backgroundMin, style.backgroundMax);
    effects.clutter = random.Uniform(style.clutterMin, style.clutterMax);
    effects.illuminationGradient = random.Uniform(0.0, style.gradientMax);
    effects.gradientAngleDegrees = random.Uniform(0.0, 360.0);
    effects.vignette = random.Uniform(0.0, style.vignetteMax);
    effects.blurSigma = at.moduleSize * random.Uniform(style.blurMin, style.blurMax);
    effects.noiseSigma = random.Uniform(style.noiseMin, style.noiseMax);
    effects.seed = random.Next();

    BenchImage image;
    image.expected = symbology.expected(symbol);
    image.scene = symtest::Render(symbol, at, effects);
    return image;
}

}  // namespace symbench
