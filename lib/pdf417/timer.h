// The decode time limit. Every stage asks Expired() between steps; once the
// limit has passed, every later query reports expiry at once.
#pragma once

#include <cstdint>

#include "pdf417/gf929.h"

namespace symdec::pdf417 {

class DecodeTimer {
public:
    // Starts timing a decode with a limit in milliseconds (0: none; a
    // negative limit has passed at the first query).
    void Start(int limitMs);
    bool Expired();
    bool stopped() const { return stopped_; }
    // The timer as a stop check for the error correction.
    StopCheck AsStopCheck() {
        return {[](void* timer) { return static_cast<DecodeTimer*>(timer)->Expired(); }, this};
    }

private:
    int64_t Now() const;

    int limitMs_ = 0;
    bool stopped_ = false;
    bool highResolution_ = false;
    double ticksPerMs_ = 1;
    int64_t accumulated_ = 0;
    int64_t last_ = 0;
};

}  // namespace symdec::pdf417
