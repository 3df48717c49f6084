// The one place where the library asks the platform for time: the
// high-resolution counter, the millisecond tick count and the process clock.
#pragma once

#include <cstdint>

namespace symdec::platform {

// Ticks of the high-resolution counter and their number per second.
int64_t HighResolutionTicks();
int64_t HighResolutionFrequency();

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
uint32_t TickCountMs();

// Processor time used by the process, in milliseconds.
double ProcessClockMs();

}  // namespace symdec::platform
