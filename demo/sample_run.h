// One sample image through symdemo: load it, keep a pristine copy, offer it
// to the decoder list (restoring the pixels between attempts, since some
// decoders change them) and time the attempts.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decoder_list.h"
#include "demo_report.h"

namespace symdemo {

// The image buffer: room for maxHeight × maxWidth pixels with one row
// pointer per row (row i at offset i × maxWidth).
class DemoImage {
public:
    // An empty image when the memory cannot be had (Valid() is false).
    DemoImage(int maxHeight, int maxWidth);

    bool Valid() const { return pixels_ != nullptr; }
    int MaxHeight() const { return maxHeight_; }
    int MaxWidth() const { return maxWidth_; }
    unsigned char** Rows() { return rows_.data(); }

private:
    int maxHeight_;
    int maxWidth_;
    std::unique_ptr<unsigned char[]> pixels_;
    std::vector<unsigned char*> rows_;
};

// One decoder attempt on an image of height × width pixels; true when the
// image was decoded.
using DecoderAttempt = std::function<bool(const DecoderSlot& slot, int height, int width, unsigned char** rows)>;

// Prints the path, loads the file into `image` and walks the decoder list
// with it, then prints the time. A file that cannot be loaded, or whose copy
// cannot be allocated, is reported and skipped (not counted).
void RunSample(std::FILE* out, const std::string& path, DemoImage& image, DecoderList& decoders,
               const DecoderAttempt& attempt, DemoCounters& counters);

}  // namespace symdemo
