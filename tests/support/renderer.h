// Rendering symbols into greyscale scenes that look like camera or scanner
// images, with ground truth for every symbol.
//
// Coordinates: pixel (x, y) covers the square [x, x+1) x [y, y+1) of the
// image plane, so its centre is (x + 0.5, y + 0.5). Module coordinates
// (u, v) run across the columns (u) and down the rows (v, in modules of row
// height), (0, 0) being the outer top-left corner of module (0, 0).
//
// Example:
//   auto symbol = symtest::Encode({.symbology = BARCODE_DATAMATRIX, .data = "Hello"});
//   symtest::Placement at{.moduleSize = 6.5, .angleDegrees = 30};
//   symtest::Effects fx{.blurSigma = 1.0, .noiseSigma = 4.0, .seed = 7};
//   symtest::Scene scene = symtest::Render(symbol, at, fx);
//   DecodeDM_Bits(set, scene.image.Height(), scene.image.Width(), scene.image.Rows());
//   // scene.symbols[0].text == "Hello", scene.symbols[0].corners[0] = top-left
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/geometry.h"
#include "support/image.h"
#include "support/symbol_encoder.h"

namespace symtest {

// Where and how one symbol appears in the scene.
struct Placement {
    double moduleSize = 4.0;     // pixels per module (fractional allowed)
    double quietZone = 4.0;      // light margin around the grid, in modules
    double centerX = -1.0;       // centre of the grid in pixels; negative = scene centre
    double centerY = -1.0;
    double angleDegrees = 0.0;   // rotation, clockwise on screen
    // Perspective: pixels added to the drawn grid corners (top-left,
    // top-right, bottom-right, bottom-left of the rotated, unmirrored grid).
    std::array<Point, 4> cornerShift{};
    bool mirrored = false;       // drawn left-right reflected (seen from behind)
    bool inverted = false;       // light modules on a dark label
    double inkSpread = 0.0;      // dark areas grow by this many modules (half on each side); negative shrinks
    int darkLevel = 20;          // grey of dark modules
    int lightLevel = 230;        // grey of light modules and of the quiet zone
};

// The scene around the symbols and the imaging effects applied to the whole image.
struct Effects {
    int width = 0;   // 0 = just large enough for the symbols' labels (single-symbol renders)
    int height = 0;
    int backgroundLevel = 200;
    double clutter = 0.0;            // 0 none .. 1 dense: text-like stripes, blobs, texture
    double illuminationGradient = 0.0;  // 0..1: brightness falls by this fraction across the image
    double gradientAngleDegrees = 0.0;  // direction in which it falls
    double vignette = 0.0;           // 0..1: brightness falls by this fraction at the image corners
    double blurSigma = 0.0;          // Gaussian blur, pixels
    double noiseSigma = 0.0;         // additive Gaussian noise, grey levels
    uint32_t seed = 1;               // clutter and noise
};

// Ground truth of one rendered symbol.
struct RenderedSymbol {
    EncodedSymbol symbol;  // text, primary text, human-readable text, matrix, spec
    // The corners of the module grid in image pixels, in the symbol's own
    // orientation: the outer corners of the top-left, top-right,
    // bottom-right and bottom-left modules as encoded (for a mirrored symbol
    // these are the reflected positions, so the order turns the other way).
    std::array<Point, 4> corners;
    Homography moduleToImage;  // module coordinates (u, v) -> image pixels

    // Image position of module coordinates (u, v).
    Point ModuleToImage(double u, double v) const { return moduleToImage.Map({u, v}); }
    // Image position of the centre of module (row, column).
    Point ModuleCentre(int row, int column) const;
};

struct Scene {
    Image image;
    std::vector<RenderedSymbol> symbols;  // in the order given
};

struct SymbolInScene {
    EncodedSymbol symbol;
    Placement placement;
};

// Renders all symbols (later ones on top) and applies the effects, in the
// order: background, clutter, symbols (area-sampled), illumination, blur,
// noise, rounding to 0..255.
Scene Render(const std::vector<SymbolInScene>& symbols, const Effects& effects);
Scene Render(const EncodedSymbol& symbol, const Placement& placement, const Effects& effects = {});

}  // namespace symtest
