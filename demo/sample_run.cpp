/*
 * Runs one sample through the decoders. The file is read into the shared DemoImage buffer, whose
 * rows all point into one maxHeight × maxWidth block. A packed copy of the loaded pixels is kept
 * so the image can be put back after decoders change it. The decoder list drives the attempts
 * through two callbacks, one that attempts a decode and one that restores the pixels. The time of
 * the whole walk is printed and added to the counters.
 */
#include "sample_run.h"

#include <chrono>
#include <cstring>
#include <new>

#include "sample_bmp_reader.h"

namespace symdemo {
namespace {

// Copies through row pointers, so the two sides may have different strides; only the first width
// bytes of each of the first height rows move.
void CopyRows(unsigned char* const* from, unsigned char* const* to, int height, int width) {
    for (int y = 0; y < height; ++y) std::memcpy(to[y], from[y], static_cast<size_t>(width));
}

}  // namespace

DemoImage::DemoImage(int maxHeight, int maxWidth)
    : maxHeight_(maxHeight),
      maxWidth_(maxWidth),
      pixels_(new (std::nothrow) unsigned char[static_cast<size_t>(maxHeight) * static_cast<size_t>(maxWidth)]) {
    // On allocation failure rows_ stays empty, so Rows() gives no usable row pointers; callers
    // check Valid() first.
    if (!pixels_) return;
    rows_.resize(static_cast<size_t>(maxHeight));
    for (int y = 0; y < maxHeight; ++y) rows_[static_cast<size_t>(y)] = &pixels_[static_cast<size_t>(y) * maxWidth];
}

void RunSample(std::FILE* out, const std::string& path, DemoImage& image, DecoderList& decoders,
               const DecoderAttempt& attempt, DemoCounters& counters) {
    std::fputs("\n", out);
    std::fprintf(out, "%s ", path.c_str());
    // Going in, these are the buffer's capacity; on success ReadSampleBmp replaces them with the
    // loaded size, which every later step uses.
    int height = image.MaxHeight();
    int width = image.MaxWidth();
    if (const int code = ReadSampleBmp(path.c_str(), image.Rows(), &height, &width); code != 0) {
        PrintLoadFailure(out, code);
        return;
    }

    const size_t pixelCount = static_cast<size_t>(height) * static_cast<size_t>(width);
    std::unique_ptr<unsigned char[]> pristine(new (std::nothrow) unsigned char[pixelCount]);
    if (!pristine) {
        std::fputs("Not enough memory to copy the image \n", out);
        return;
    }
    // The copy is packed at stride width, not maxWidth; a 300 × 200 image takes 60000 bytes here.
    std::vector<unsigned char*> pristineRows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) pristineRows[static_cast<size_t>(y)] = &pristine[static_cast<size_t>(y) * width];
    // Counted only once both the load and the copy have succeeded.
    ++counters.imagesLoaded;
    CopyRows(image.Rows(), pristineRows.data(), height, width);

    const auto start = std::chrono::steady_clock::now();
    // The restore callback copies the pristine rows back over the image's first height rows; its
    // copies fall inside the timed span.
    decoders.Walk([&](const DecoderSlot& slot) { return attempt(slot, height, width, image.Rows()); },
                  [&] { CopyRows(pristineRows.data(), image.Rows(), height, width); });
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;

    PrintImageTime(out, elapsed.count());
    counters.totalMilliseconds += elapsed.count();
}

}  // namespace symdemo
