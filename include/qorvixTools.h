/*
 * qorvixToolsLib — image tools for preparing images for the decoders.
 *
 * Images are the decoders' in-memory form: `height` row pointers, each to
 * `width` bytes of 8-bit grey (0 black, 255 white), row 0 at the top. The
 * caller owns every row; no function allocates or frees them. The pixel
 * operations leave an empty image (null rows, width or height below 1)
 * alone. The library keeps no state: every function may run on several
 * threads at once on different images.
 */
#ifndef QORVIX_TOOLS_H
#define QORVIX_TOOLS_H

#if defined(_WIN32)
#define QORVIX_API
#elif defined(QORVIX_TOOLS_BUILDING)
#define QORVIX_API __attribute__((visibility("default")))
#else
#define QORVIX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of qorvix_LoadBmp, in the order the loader checks them. */
enum QorvixLoadResult {
    QORVIX_BMP_OK = 0,
    QORVIX_BMP_CANNOT_OPEN = -100,   /* the file cannot be opened */
    QORVIX_BMP_NOT_BMP = -1,         /* the file does not begin with "BM" */
    QORVIX_BMP_BAD_HEADER_SIZE = -4, /* information header size below 40 and not 12 */
    QORVIX_BMP_BAD_SIZE = -5,        /* width or height below 1, above the maximum passed in,
                                        or no room passed in at all (null pointers) */
    QORVIX_BMP_UNSUPPORTED = -2,     /* planes not 1, or bits per pixel not 1, 4, 8, 24 or 32 */
    QORVIX_BMP_TRUNCATED = -3        /* colour table or pixel data run past the end of the file */
};

/*
 * Reads a 1, 4, 8, 24 or 32-bit BMP file (Windows or OS/2 form, bottom-up or
 * top-down) into 8-bit grey rows: each pixel becomes the truncated mean of
 * its red, green and blue values. `rows` holds at least *height pointers to
 * at least *width bytes each; on entry *width and *height are the largest
 * image the rows can take, on success they receive the image's size. On
 * failure they keep their values and rows may have been partly filled.
 */
QORVIX_API int qorvix_LoadBmp(const char* path, unsigned char** rows, int* width, int* height);

/*
 * Writes the image as an 8-bit BMP with a grey palette, bottom-up. A null
 * path writes to standard output. Returns 0 on success and 1 when the file
 * cannot be created (with a message on standard error), a write or the
 * close fails, or the image cannot be stored (null rows, width or height
 * below 1, or a file of 4 GiB or more).
 */
QORVIX_API int qorvix_SaveBmp(const char* path, unsigned char** rows, int width, int height);

/*
 * Global binarization: chooses a threshold T by Otsu's method and sets every
 * destination pixel to 255 where the source pixel is above T, else to 0.
 * Returns T (0 for an empty image or an image of one grey level). Source and
 * destination may be the same rows.
 */
QORVIX_API int qorvix_ImageBinarization(unsigned char** src, unsigned char** dst, int width, int height);

/*
 * Subtracts `amount` from every pixel, saturating at 0 and 255 (a negative
 * amount brightens). Source and destination may be the same rows.
 */
QORVIX_API void qorvix_ImageBrightnessReduction(unsigned char** src, unsigned char** dst, int amount, int width,
                                                int height);

/*
 * Subtracts 0.6 times the Otsu threshold (truncated) from every pixel and
 * returns the amount subtracted. Source and destination may be the same rows.
 */
QORVIX_API int qorvix_ImageBrightnessAutoReduction(unsigned char** src, unsigned char** dst, int width, int height);

#ifdef __cplusplus
}
#endif

#endif /* QORVIX_TOOLS_H */
