// symscan's command line.
#pragma once

#include <string>
#include <vector>

#include "scanned_symbol.h"

namespace symscan {

struct ScanOptions {
    std::vector<Family> families;     // empty: every family built
    bool json = false;                // JSON lines instead of tab-separated text
    bool grade = false;               // print-quality grading
    bool help = false;
    std::vector<std::string> inputs;  // image files and folders
};

// Parses the arguments after the program name. False with `error` set when
// they are not understood.
bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions* options, std::string* error);

// The family of a --formats name ("linear" or "1d", "datamatrix" or "dm",
// "qr", "pdf417" or "pdf", "aztec" or "az"); false for any other name.
bool FamilyByName(const std::string& name, Family* family);

// The family's name in messages.
const char* FamilyName(Family family);

extern const char kUsage[];

}  // namespace symscan
