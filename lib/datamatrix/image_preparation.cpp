/*
 * Turns the caller's image into the decoder's working image before any search. PrepareImage copies
 * the caller's rows and fixes the tile size from that full-size copy. It then applies, in order,
 * the optional 2 x 2 maximum filter, the 2:1 decimation of search level 1 and the chosen
 * pre-filter, recording the shift that filtering leaves in filterShift. Last, it derives the
 * half-resolution size from the prepared image and fills the option set's half-resolution buffer
 * with 2 x 2 block means when one was allocated.
 */
#include "datamatrix/image_preparation.h"

#include <algorithm>
#include <cstring>

#include "common/sse2.h"
#include "datamatrix/decoder_context.h"
#include "datamatrix/prefilters.h"

namespace symdec::dm {
namespace {

constexpr int kDefaultTileSize = 25;
constexpr float kDarkShare = 0.13f;
constexpr float kDarkShareMaximumFilter = 0.165f;

// Values of the prefilter option. kMaximum is applied in PrepareImage before decimation, so
// ApplyPrefilter treats it like kNone.
enum Prefilter { kNone = 0, kLevelBackground = 1, kUnsharp = 2, kSharpen = 3, kAutomatic = 4, kMaximum = 5,
                 kSharpenDilate = 6 };

// Keeps pixel (2r, 2c): floor(H / 8) * 4 rows of floor(W / 8) * 4 pixels.
void Decimate(WorkingImage& image) {
    // A 1001 x 650 image keeps 500 rows of 324 pixels. Working in place is possible because target
    // row r and column c never lie past source row 2r and column 2c, so no source pixel is
    // overwritten before it is read.
    const int height = image.height / 8 * 4;
    const int width = image.width / 8 * 4;
    for (int r = 0; r < height; ++r) {
        const unsigned char* source = image.Row(2 * r);
        unsigned char* target = image.Row(r);
        for (int c = 0; c < width; ++c) target[c] = source[2 * c];
    }
    image.height = height;
    image.width = width;
}

#ifdef SYMDEC64_SSE2
// Rounded means of the 2 x 2 blocks of the 32 pixels from `top` and `bottom`.
__m128i BlockMeans(const unsigned char* top, const unsigned char* bottom) {
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    auto pairSums = [&](const unsigned char* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Masking keeps each even byte and shifting brings down each odd byte, so each 16-bit lane
        // holds the sum of one horizontal pixel pair.
        return _mm_add_epi16(_mm_and_si128(v, lowBytes), _mm_srli_epi16(v, 8));
    };
    const __m128i two = _mm_set1_epi16(2);
    // Adding 2 before the shift by 2 rounds the mean: pixels 10, 11, 12 and 13 give (46 + 2) / 4 =
    // 12. Means never exceed 255, so the pack does not saturate.
    const __m128i first = _mm_add_epi16(_mm_add_epi16(pairSums(top), pairSums(bottom)), two);
    const __m128i second = _mm_add_epi16(_mm_add_epi16(pairSums(top + 16), pairSums(bottom + 16)), two);
    return _mm_packus_epi16(_mm_srli_epi16(first, 2), _mm_srli_epi16(second, 2));
}
#endif

// Means of 2 x 2 blocks: (H/2 - 1) rows of (W/2 - 1) bytes.
void FillHalfResolution(const WorkingImage& image, uint8_t* half) {
    // A 100 x 64 image gives 49 rows of 31 means. Block row and column H/2 - 1 are left out,
    // matching the halfHeight and halfWidth that PrepareImage sets.
    const int height = image.height / 2 - 1;
    const int width = image.width / 2 - 1;
    // An image under 4 pixels wide has nothing to fill.
    if (width <= 0) return;
    for (int r = 0; r < height; ++r) {
        const unsigned char* top = image.Row(2 * r);
        const unsigned char* bottom = image.Row(2 * r + 1);
        uint8_t* out = half + static_cast<size_t>(r) * static_cast<size_t>(width);
#ifdef SYMDEC64_SSE2
        if (width >= 16) {
            // Sixteen means at a time, the last block overlapping the one
            // before it.
            auto block = [&](int c) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), BlockMeans(top + 2 * c, bottom + 2 * c));
            };
            // The loop stops before the last block so that the final call at width - 16 covers the
            // rest. Its overlap recomputes the same means, and it reads at most 2 x width bytes
            // per row, which lies within the image.
            for (int c = 0; c + 16 < width; c += 16) block(c);
            block(width - 16);
            continue;
        }
#endif
        for (int c = 0; c < width; ++c) {
            // Same rounding as the SSE2 path, so both paths give identical bytes.
            out[c] = static_cast<uint8_t>((top[2 * c] + top[2 * c + 1] + bottom[2 * c] + bottom[2 * c + 1] + 2) / 4);
        }
    }
}

bool ApplyPrefilter(DmDecoder& d) {
    WorkingImage& image = d.image;
    switch (d.options.prefilter) {
        case kLevelBackground:
            LevelBackground(image, d.filterScratch.data());
            return true;
        case kUnsharp:
            UnsharpMask(image, d.rowScratch.data());
            return true;
        case kSharpen:
            Sharpen5x5(image, 14, 8, false);
            // Each sharpening records its own shift, 1 for 3 x 3 and 2 for 5 x 5, which
            // PrepareImage copies to prefilterShift.
            image.filterShift = 2;
            return true;
        case kAutomatic:
            switch (ChooseSharpening(image)) {
                // A refusal makes PrepareImage return false, so the image is not searched.
                case Sharpening::Refuse: return false;
                case Sharpening::None: return true;
                case Sharpening::Sharpen3x3:
                    Sharpen3x3(image);
                    image.filterShift = 1;
                    return true;
                case Sharpening::Sharpen5x5:
                    Sharpen5x5(image, 14, 8, false);
                    image.filterShift = 2;
                    return true;
            }
            return true;
        case kSharpenDilate:
            Sharpen5x5(image, 12, 4, true);
            image.filterShift = 2;
            return true;
        default:
            return true;
    }
}

}  // namespace

int TileSize(int height, int width) {
    int size = kDefaultTileSize;
    // The larger requirement of the two sides wins. For 3000 x 4000 the height gives 3000 / 96 + 1
    // = 32; since 32 x 96 = 3072 is below 4000, the width raises it to 42.
    if (height > kDefaultTileSize * kMaxTilesPerAxis) size = height / kMaxTilesPerAxis + 1;
    if (size * kMaxTilesPerAxis < width) size = width / kMaxTilesPerAxis + 1;
    return size;
}

void RestoreCallerImage(DmDecoder& d, int height, int width) {
    WorkingImage& image = d.image;
    image.PointRows(height);
    // Each row is copied through the caller's row pointers, so the source stride does not matter.
    // filterShift returns to 0 because the copy is unfiltered.
    for (int r = 0; r < height; ++r) std::memcpy(image.Row(r), d.caller.rows[r], static_cast<size_t>(width));
    image.height = height;
    image.width = width;
    image.filterShift = 0;
}

bool PrepareImage(DmDecoder& d) {
    WorkingImage& image = d.image;
    RestoreCallerImage(d, d.caller.height, d.caller.width);
    image.darkShare = kDarkShare;

    // The tile size follows the caller's image, before any decimation.
    d.tiles.imageSize = TileSize(image.height, image.width);

    if (d.options.prefilter == kMaximum) {
        MaximumFilter2x2(image);
        image.filterShift = 1;
        image.darkShare = kDarkShareMaximumFilter;
    }
    // Decimation follows the maximum filter, so the 2 x 2 maximum spans pixels of the full image,
    // and it precedes the pre-filter.
    if (d.options.searchLevel == 1) Decimate(image);
    if (!ApplyPrefilter(d)) return false;
    // With the maximum filter this stays 1, because ApplyPrefilter leaves filterShift alone for
    // it. Level-background and unsharp leave the 0 set by RestoreCallerImage.
    image.prefilterShift = image.filterShift;
    // Computed after decimation and filtering. A 1-pixel side gives 0 rather than -1, and
    // HalfResolutionSearch then refuses the image.
    image.halfHeight = std::max(0, image.height / 2 - 1);
    image.halfWidth = std::max(0, image.width / 2 - 1);
    // The buffer holds maxHeight x maxWidth / 4 bytes, enough for the (H/2 - 1) x (W/2 - 1) means.
    if (d.current->halfImage.size() > 0) FillHalfResolution(image, d.current->halfImage.data());
    return true;
}

}  // namespace symdec::dm
