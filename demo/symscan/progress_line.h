// A progress line on standard error for long runs: shown only when standard
// error is a terminal, once a run has taken more than a second, and redrawn
// at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace symscan {

class ProgressLine {
public:
    explicit ProgressLine(size_t total);
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Announces that file number `index` (0-based) is next.
    void Show(size_t index, const std::string& file);
    // Removes the line, so that other output starts on a clean line.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    size_t total_;
    bool enabled_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
    size_t shownLength_ = 0;
};

}  // namespace symscan
