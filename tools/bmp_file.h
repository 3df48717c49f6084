// BMP files on disk: the library's only file input and output.
#pragma once

namespace qorvix {

// qorvix_LoadBmp: LoadBmp (bmp_stream.h) on the file at `path`, or
// kBmpCannotOpen when it cannot be opened for reading.
int LoadBmpFile(const char* path, unsigned char* const* rows, int* width, int* height);

// qorvix_SaveBmp: writes the grey file to `path`, or to standard output when
// `path` is null. Returns 0, or 1 when the image cannot be stored, the file
// cannot be created (reported on standard error), or a write or the close
// fails.
int SaveBmpFile(const char* path, unsigned char* const* rows, int width, int height);

}  // namespace qorvix
