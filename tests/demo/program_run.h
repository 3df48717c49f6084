// Running one of the built programs from a test: its standard output, its
// standard error and its exit status.
#pragma once

#include <string>

namespace demotest {

struct ProgramRun {
    int exitStatus = -1;
    std::string output;
    std::string errors;
};

// Runs `command` through the shell in `directory`, with standard input at
// its end.
ProgramRun RunProgram(const std::string& directory, const std::string& command);

// A shell word for `text` (single-quoted).
std::string ShellQuoted(const std::string& text);

// A fresh directory under the test's temporary directory, removed afterwards.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& name);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace demotest
