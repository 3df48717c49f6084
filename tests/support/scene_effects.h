// Whole-image effects of the renderer, on a float canvas of grey levels.
#pragma once

#include <vector>

#include "support/random.h"

namespace symtest {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;  // row after row

    Canvas(int w, int h, float fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    float* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Text-like stripes, blobs and a smooth texture; `density` 0..1.
void DrawClutter(Canvas& canvas, double density, Random& random);
// Multiplies by a linear brightness gradient and a radial vignette.
void ApplyIllumination(Canvas& canvas, double gradient, double gradientAngleDegrees, double vignette);
void GaussianBlur(Canvas& canvas, double sigma);
void AddNoise(Canvas& canvas, double sigma, Random& random);

}  // namespace symtest
