/*
 * Runs a built program through the shell with popen in a chosen directory. Standard output is read
 * from the pipe, standard error goes to a file in a TempDirectory, and the exit status comes from
 * pclose. TempDirectory names each directory after the process ID and a counter, and removes the
 * directory when it is destroyed.
 */
#include "demo/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace demotest {

namespace fs = std::filesystem;

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const std::string& directory, const std::string& command) {
    const TempDirectory scratch("stderr");
    const std::string errorsFile = scratch.Path() + "/errors.txt";
    const std::string line = "cd " + ShellQuoted(directory) + " && " + command + " </dev/null 2>" + ShellQuoted(errorsFile);
    ProgramRun run;
    std::FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
    const int status = pclose(pipe);
    // A program ended by a signal gets -1, the same value as when popen fails.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream errors(errorsFile, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return run;
}

TempDirectory::TempDirectory(const std::string& name) {
    static int counter = 0;
    const fs::path path = fs::path(testing::TempDir()) / (name + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    // Anything left at the path from an earlier run with the same name is removed first.
    fs::remove_all(path);
    fs::create_directories(path);
    path_ = path.string();
}

TempDirectory::~TempDirectory() {
    std::error_code error;
    fs::remove_all(path_, error);
}

}  // namespace demotest
