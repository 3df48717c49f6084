// One decoder attempt of symdemo through the library's exported functions:
// decode with the slot's option set, then read, print and count what the
// family reports.
#pragma once

#include <cstdio>

#include "decoder_list.h"
#include "demo_report.h"

namespace symdemo {

// True when the family decoded the image: a linear result with a successful
// status, or any two-dimensional decode whose image information reports
// success.
bool AttemptDecode(std::FILE* out, const DecoderSlot& slot, int height, int width, unsigned char** rows,
                   DemoCounters& counters);

}  // namespace symdemo
