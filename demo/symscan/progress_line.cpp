/*
 * Draws a one-line "[n/total] file" status on standard error while files are scanned. Show redraws
 * it after the quiet start and no more often than the redraw interval. Clear wipes it before other
 * output, and the destructor wipes it at the end.
 */
#include "progress_line.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
// Windows names the terminal test and file-number calls differently; these macros hide the
// difference.
#define SYMSCAN_ISATTY(fd) _isatty(fd)
#define SYMSCAN_FILENO(file) _fileno(file)
#else
#include <unistd.h>
#define SYMSCAN_ISATTY(fd) isatty(fd)
#define SYMSCAN_FILENO(file) fileno(file)
#endif

namespace symscan {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr size_t kMaxLength = 79;

}  // namespace

// The line is enabled only for more than one file and when standard error is a terminal.
ProgressLine::ProgressLine(size_t total)
    : total_(total), enabled_(total > 1 && SYMSCAN_ISATTY(SYMSCAN_FILENO(stderr))) {}

void ProgressLine::Show(size_t index, const std::string& file) {
    const Clock::time_point now = Clock::now();
    if (!enabled_ || now - start_ < kQuietStart || now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    std::string line = '[' + std::to_string(index + 1);
    line += '/';
    line += std::to_string(total_);
    line += "] ";
    line += file;
    // Long lines are cut to 79 characters: for example a 100-character line keeps its first 76 and
    // gains "...".
    if (line.size() > kMaxLength) line = line.substr(0, kMaxLength - 3) + "...";
    Clear();
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shownLength_ = line.size();
}

void ProgressLine::Clear() {
    if (shownLength_ == 0) return;
    // Overwrites the shown characters with spaces, then returns to the start of the line.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownLength_), "");
    std::fflush(stderr);
    shownLength_ = 0;
}

}  // namespace symscan
