// Image pre-filters of the working image. The neighbourhood filters work in
// place, writing each result up and left of its centre, so the filtered image
// is shifted by `FilterShift` pixels; images smaller than a filter's
// footprint keep their pixels.
#pragma once

#include <cstdint>

#include "datamatrix/decoder_context.h"

namespace symdec::dm {

// Pre-filter 5: each pixel becomes the maximum of the 2 x 2 block whose
// top-left pixel it is.
void MaximumFilter2x2(WorkingImage& image);

// Pre-filter 1: 2p - b with b the background interpolated between 8 x 8 block
// means; the outermost ring of blocks keeps its pixels.
void LevelBackground(WorkingImage& image, uint8_t* blockMeans);

// Pre-filter 2: each pixel moved away from a recursive 3:1 smoothing (along
// rows both ways, then down the columns) by its difference from it.
void UnsharpMask(WorkingImage& image, int32_t* scratch);

// 3 x 3 sharpening (16 centre - 8 neighbours) / 8, written one up and left.
void Sharpen3x3(WorkingImage& image);

// 5 x 5 sharpening (2 w centre - outer ring - diagonal neighbours) / divisor,
// written two up and left; `brightDilation` takes the maximum with the
// centre and its upper, left and lower neighbours.
void Sharpen5x5(WorkingImage& image, int centreWeight, int divisor, bool brightDilation);

enum class Sharpening { Refuse, None, Sharpen3x3, Sharpen5x5 };

// Pre-filter 4's choice, from the grey differences in the central half of
// the image: refuse an image without strong 5-apart differences, leave a
// sharp one alone, sharpen fine alternations with 3 x 3, the rest with 5 x 5.
Sharpening ChooseSharpening(const WorkingImage& image);

// Replaces isolated outliers (5 x 5 sums in two sweeps, then 1-D along rows
// and columns) by their neighbourhood's mean.
void FilterOutliers(WorkingImage& image);

}  // namespace symdec::dm
