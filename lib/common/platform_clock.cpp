/*
 * Wraps steady_clock and std::clock so the rest of the library reads time through four plain
 * functions.
 */
#include "common/platform_clock.h"

#include <chrono>
#include <ctime>

namespace symdec::platform {

using Clock = std::chrono::steady_clock;

int64_t HighResolutionTicks() { return Clock::now().time_since_epoch().count(); }

int64_t HighResolutionFrequency() { return Clock::period::den / Clock::period::num; }

uint32_t TickCountMs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(ms.count());
}

double ProcessClockMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace symdec::platform
