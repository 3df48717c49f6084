// SSE2 paths of the pixel loops: every x86-64 processor has SSE2; elsewhere
// the scalar loops serve.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#define SYMDEC64_SSE2
#include <emmintrin.h>
#endif
