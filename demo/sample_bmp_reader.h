// symdemo's own BMP reader. It follows the loading rules and result codes of
// the image tools library (qorvixTools.h, bmp_format.h), and differs in how
// it reads: front to back through one 2048-byte buffer, reaching the pixel
// data by skipping bytes instead of seeking. The headers and the colour table
// are consumed on the way, so a data offset that points back into them
// cannot be reached and marks a corrupt file (QORVIX_BMP_TRUNCATED, -3).
#pragma once

namespace symdemo {

// The reader's buffer: every read from the file goes through it.
inline constexpr int kSampleReadBufferBytes = 2048;

// Loads the BMP file at `path` into 8-bit grey rows. On entry *height and
// *width are the largest image `rows` can take; on success they receive the
// image's size. Returns 0 or the tools library's error code (-100 cannot be
// opened, -1, -4, -5, -2, -3); on failure the sizes keep their values and
// rows may have been partly filled.
int ReadSampleBmp(const char* path, unsigned char** rows, int* height, int* width);

}  // namespace symdemo
