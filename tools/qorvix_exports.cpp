// The exported C functions of qorvixToolsLib.
#include "qorvixTools.h"

#include "bmp_file.h"
#include "pixel_operations.h"

extern "C" {

// Each export forwards its arguments unchanged; unsigned char** converts implicitly to the
// unsigned char* const* the qorvix functions take.
int qorvix_LoadBmp(const char* path, unsigned char** rows, int* width, int* height) {
    return qorvix::LoadBmpFile(path, rows, width, height);
}

int qorvix_SaveBmp(const char* path, unsigned char** rows, int width, int height) {
    return qorvix::SaveBmpFile(path, rows, width, height);
}

// Returns the Otsu threshold that was applied.
int qorvix_ImageBinarization(unsigned char** src, unsigned char** dst, int width, int height) {
    return qorvix::Binarize(src, dst, width, height);
}

// Returns nothing, unlike the other exports.
void qorvix_ImageBrightnessReduction(unsigned char** src, unsigned char** dst, int amount, int width, int height) {
    qorvix::ReduceBrightness(src, dst, amount, width, height);
}

// Returns the amount that was subtracted from each pixel.
int qorvix_ImageBrightnessAutoReduction(unsigned char** src, unsigned char** dst, int width, int height) {
    return qorvix::ReduceBrightnessAutomatically(src, dst, width, height);
}

}  // extern "C"
