/*
 * Tracks decode time against a limit, counting high-resolution ticks when the platform reports a
 * positive frequency and millisecond ticks otherwise; Expired sums the ticks between queries and
 * latches the stop.
 */
#include "pdf417/timer.h"

#include "common/platform_clock.h"

namespace symdec::pdf417 {

void DecodeTimer::Start(int limitMs) {
    limitMs_ = limitMs;
    stopped_ = false;
    accumulated_ = 0;
    const int64_t frequency = platform::HighResolutionFrequency();
    highResolution_ = frequency > 0;
    ticksPerMs_ = highResolution_ ? static_cast<double>(frequency) / 1000.0 : 1.0;
    last_ = Now();
}

int64_t DecodeTimer::Now() const {
    return highResolution_ ? platform::HighResolutionTicks() : static_cast<int64_t>(platform::TickCountMs());
}

bool DecodeTimer::Expired() {
    if (stopped_) return true;
    if (limitMs_ == 0) return false;
    const int64_t now = Now();
    // The tick count wraps at 32 bits; elapsed ticks are taken modulo 2^32.
    const int64_t elapsed = highResolution_ ? now - last_ : static_cast<int64_t>(static_cast<uint32_t>(now - last_));
    last_ = now;
    accumulated_ += elapsed;
    // With a frequency of 1000000, ticksPerMs_ is 1000, so 250000 accumulated ticks count as 250
    // ms.
    if (static_cast<double>(accumulated_) / ticksPerMs_ > limitMs_) stopped_ = true;
    return stopped_;
}

}  // namespace symdec::pdf417
