/* The tools header compiles as plain C. */
#include "qorvixTools.h"

typedef int (*LoadBmpFunction)(const char*, unsigned char**, int*, int*);
static const LoadBmpFunction load = qorvix_LoadBmp;

int qorvix_header_as_c_probe(void) { return load != 0 && QORVIX_BMP_TRUNCATED == -3; }
