/*
 * Implements the renderer's whole-image effects on a float Canvas of grey levels, changing pixels
 * in place and returning at once when the strength is zero or less. DrawClutter layers a bilinear
 * random texture under flat-grey blobs and rows of glyph-like rectangles; ApplyIllumination
 * multiplies by a linear gradient and a radial falloff; GaussianBlur runs a separable kernel
 * through a ring of row buffers; AddNoise adds near-normal noise from a hash stream. The random
 * effects draw from the caller's Random, so the same seed and call order give the same image.
 */
#include "support/scene_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace symtest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Clips the half-open rectangle to the canvas and overwrites it with grey; the max gives an empty
// range when clipping leaves x1 at or left of x0, so std::fill never gets an end before its start.
void FillRect(Canvas& canvas, int x0, int y0, int x1, int y1, float grey) {
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, canvas.width), y1 = std::min(y1, canvas.height);
    for (int y = y0; y < y1; ++y) std::fill(canvas.Row(y) + x0, canvas.Row(y) + std::max(x0, x1), grey);
}

void FillEllipse(Canvas& canvas, double cx, double cy, double rx, double ry, float grey) {
    // Each row is filled only where its pixel centre lies strictly inside, over the chord
    // half-width: a centre 3 rows below cy with ry 4 gives dy 0.75 and a half-width of about 0.66
    // rx.
    const int y0 = std::max(0, static_cast<int>(cy - ry)), y1 = std::min(canvas.height, static_cast<int>(cy + ry) + 1);
    for (int y = y0; y < y1; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy * dy >= 1.0) continue;
        const double half = rx * std::sqrt(1.0 - dy * dy);
        FillRect(canvas, static_cast<int>(std::lround(cx - half)), y, static_cast<int>(std::lround(cx + half)), y + 1,
                 grey);
    }
}

// A smooth random field: a coarse grid of offsets, bilinearly interpolated.
void AddTexture(Canvas& canvas, double amplitude, Random& random) {
    constexpr int kCell = 48;
    // Two extra nodes per axis keep g0[1] and g1[1] inside the grid: width 100 gives gw 4, and x
    // 99 reads nodes 2 and 3 with fx 3/48.
    const int gw = canvas.width / kCell + 2, gh = canvas.height / kCell + 2;
    std::vector<float> grid(static_cast<size_t>(gw) * gh);
    for (float& g : grid) g = static_cast<float>(random.Uniform(-amplitude, amplitude));
    for (int y = 0; y < canvas.height; ++y) {
        const int gy = y / kCell;
        const float fy = static_cast<float>(y % kCell) / kCell;
        float* row = canvas.Row(y);
        for (int x = 0; x < canvas.width; ++x) {
            const int gx = x / kCell;
            const float fx = static_cast<float>(x % kCell) / kCell;
            const float* g0 = &grid[static_cast<size_t>(gy) * gw + gx];
            const float* g1 = g0 + gw;
            row[x] += (g0[0] * (1 - fx) + g0[1] * fx) * (1 - fy) + (g1[0] * (1 - fx) + g1[1] * fx) * fy;
        }
    }
}

// A line of "words": dark glyph-sized rectangles of varying height, which
// look like bars to a 1-D scanner and like modules to a 2-D finder.
void DrawTextLine(Canvas& canvas, Random& random) {
    const double size = random.Uniform(7.0, 22.0);
    // Lines may start left of or below the canvas so its edges cut them; FillRect clips what falls
    // outside.
    double x = random.Uniform(-100.0, canvas.width);
    const double baseline = random.Uniform(0.0, canvas.height + size);
    const double end = x + random.Uniform(100.0, 600.0);
    const float grey = static_cast<float>(random.Uniform(10.0, 90.0));
    while (x < end) {
        const int letters = random.Int(2, 9);
        for (int i = 0; i < letters; ++i) {
            const double w = size * random.Uniform(0.15, 0.6);
            const double h = size * (random.Chance(0.3) ? 1.0 : 0.65);
            const double drop = random.Chance(0.1) ? size * 0.3 : 0.0;
            FillRect(canvas, static_cast<int>(x), static_cast<int>(baseline - h), static_cast<int>(x + w),
                     static_cast<int>(baseline + drop), grey);
            x += w + size * random.Uniform(0.12, 0.35);
        }
        x += size * random.Uniform(0.5, 1.2);
    }
}

}  // namespace

void DrawClutter(Canvas& canvas, double density, Random& random) {
    if (density <= 0.0) return;
    // Counts scale with area relative to 1280x960: density 0.5 on 640x480 gives lround(5) = 5
    // blobs and lround(7.5) = 8 text lines.
    const double area = static_cast<double>(canvas.width) * canvas.height / (1280.0 * 960.0);
    // Texture comes first because blobs and text overwrite pixels, leaving them flat over it.
    AddTexture(canvas, 30.0 * density, random);
    const int blobs = static_cast<int>(std::lround(40.0 * density * area));
    for (int i = 0; i < blobs; ++i) {
        FillEllipse(canvas, random.Uniform(0, canvas.width), random.Uniform(0, canvas.height), random.Uniform(4, 70),
                    random.Uniform(4, 70), static_cast<float>(random.Uniform(0, 255)));
    }
    const int lines = static_cast<int>(std::lround(60.0 * density * area));
    for (int i = 0; i < lines; ++i) DrawTextLine(canvas, random);
}

void ApplyIllumination(Canvas& canvas, double gradient, double gradientAngleDegrees, double vignette) {
    if (gradient <= 0.0 && vignette <= 0.0) return;
    const double cx = canvas.width / 2.0, cy = canvas.height / 2.0;
    const double dx = std::cos(gradientAngleDegrees * kPi / 180.0), dy = std::sin(gradientAngleDegrees * kPi / 180.0);
    // Image length along the gradient direction, so t spans about 0 to 1: at angle 0, gradient 0.4
    // leaves the right edge at about 0.6 brightness.
    const double extent = std::abs(canvas.width * dx) + std::abs(canvas.height * dy);
    // r2 is about 1 at the corners, so vignette 0.3 darkens them to about 0.7; both factors
    // multiply.
    const double maxRadius2 = cx * cx + cy * cy;
    for (int y = 0; y < canvas.height; ++y) {
        float* row = canvas.Row(y);
        const double py = y + 0.5 - cy;
        for (int x = 0; x < canvas.width; ++x) {
            const double px = x + 0.5 - cx;
            const double t = 0.5 + (px * dx + py * dy) / extent;  // 0 .. 1 along the gradient
            const double r2 = (px * px + py * py) / maxRadius2;
            row[x] *= static_cast<float>((1.0 - gradient * t) * (1.0 - vignette * r2));
        }
    }
}

void GaussianBlur(Canvas& canvas, double sigma) {
    if (sigma <= 0.0) return;
    // Sigma 1 gives radius 3 and seven taps; dividing by the sum of the sampled weights makes them
    // add to 1, so flat areas keep their grey.
    const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    double total = 0.0;
    for (int k = -radius; k <= radius; ++k) total += std::exp(-0.5 * k * k / (sigma * sigma));
    for (int k = -radius; k <= radius; ++k)
        kernel[static_cast<size_t>(k + radius)] = static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)) / total);

    // Each row is blurred along x into a ring of the last 2*radius+1 rows,
    // from which the column pass writes the finished row back in place (a
    // full-size scratch canvas costs more in page faults than the blur).
    const int width = canvas.width, height = canvas.height;
    const int span = 2 * radius + 1;
    std::vector<float> padded(static_cast<size_t>(width + 2 * radius));
    std::vector<float> ring(static_cast<size_t>(span) * width);
    // Row y lives in slot y % span, so rows y - radius .. y + radius are all present when output
    // row y is written.
    auto ringRow = [&](int y) { return ring.data() + static_cast<size_t>(y % span) * width; };
    int loaded = 0;
    for (int y = 0; y < height; ++y) {
        // Rows are loaded from the canvas before the column pass overwrites them, since later
        // loads read only rows below y + radius.
        for (; loaded <= std::min(y + radius, height - 1); ++loaded) {
            const float* row = canvas.Row(loaded);
            std::fill(padded.begin(), padded.begin() + radius, row[0]);
            std::copy(row, row + width, padded.begin() + radius);
            std::fill(padded.end() - radius, padded.end(), row[width - 1]);
            float* out = ringRow(loaded);
            std::fill(out, out + width, 0.0f);
            for (int k = 0; k < span; ++k) {
                const float weight = kernel[static_cast<size_t>(k)];
                const float* in = padded.data() + k;
                for (int x = 0; x < width; ++x) out[x] += weight * in[x];
            }
        }
        float* out = canvas.Row(y);
        std::fill(out, out + width, 0.0f);
        for (int k = -radius; k <= radius; ++k) {
            const float weight = kernel[static_cast<size_t>(k + radius)];
            // Clamping repeats the top and bottom rows like the padding repeats edge columns; row
            // 0's slot is reused only once y exceeds radius.
            const float* in = ringRow(std::clamp(y + k, 0, height - 1));
            for (int x = 0; x < width; ++x) out[x] += weight * in[x];
        }
    }
}

void AddNoise(Canvas& canvas, double sigma, Random& random) {
    if (sigma <= 0.0) return;
    // Per pixel: four 16-bit uniforms summed (Irwin-Hall), close enough to
    // normal for sensor noise, drawn from a SplitMix64 stream seeded by the
    // scene's generator (an exact normal from mt19937 per pixel costs more
    // than the rest of the scene).
    uint64_t state = (static_cast<uint64_t>(random.Next()) << 32) | random.Next();
    // Four 16-bit uniforms sum with standard deviation about 65536 / sqrt(3), so this scale gives
    // standard deviation sigma in grey levels.
    const float scale = static_cast<float>(sigma * std::sqrt(3.0) / 65536.0);
    for (float& p : canvas.pixels) {
        // SplitMix64 step: a fixed increment, then mixing; each 64-bit output yields the four
        // 16-bit fields summed below.
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const int64_t sum = static_cast<int64_t>((z & 0xFFFF) + ((z >> 16) & 0xFFFF) + ((z >> 32) & 0xFFFF) + (z >> 48));
        p += scale * static_cast<float>(sum - 2 * 65536);
    }
}

}  // namespace symtest
