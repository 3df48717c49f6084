// symscan [options] IMAGE|FOLDER...: decodes every barcode and
// two-dimensional symbol the library finds in image files and prints one
// line per symbol. See kUsage in scan_options.cpp.
#include <cstdio>
#include <string>
#include <vector>

#include "image_input.h"
#include "progress_line.h"
#include "scan_options.h"
#include "scan_report.h"
#include "symbol_scanner.h"

namespace {

using namespace symscan;

// Zero is also returned for --help.
constexpr int kSomethingRead = 0;
constexpr int kNothingRead = 1;
constexpr int kFailure = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "symscan: %s\n", message.c_str());
    return kFailure;
}

// The families to run: those asked for, or every family built.
bool ChooseFamilies(const ScanOptions& options, std::vector<Family>* families, std::string* error) {
    *families = options.families.empty() ? SymbolScanner::BuiltFamilies() : options.families;
    // Requested families are checked in order, and the error names the first one that this build
    // lacks.
    for (Family family : *families) {
        if (!SymbolScanner::IsBuilt(family)) {
            *error = std::string("this build has no ") + FamilyName(family) + " decoder";
            return false;
        }
    }
    // The list can only be empty when no family was requested and none is built.
    if (families->empty()) *error = "this build has no decoder family";
    return !families->empty();
}

}  // namespace

int main(int argc, char** argv) {
    ScanOptions options;
    std::string error;
    if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), &options, &error))
        return Fail(error + "\n(symscan --help shows the options)");
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kSomethingRead;
    }
    std::vector<Family> families;
    if (!ChooseFamilies(options, &families, &error)) return Fail(error);

    SymbolScanner scanner(families, options.grade);
    const std::vector<std::string> files = ImageFiles(options.inputs);
    ProgressLine progress(files.size());
    bool anythingRead = false;
    bool anyFailure = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        progress.Show(i, file);
        GreyImage image;
        std::vector<ScannedSymbol> symbols;
        // The scan runs only after a successful load, so `error` holds the message of whichever
        // step failed; the file is then skipped and the loop goes on.
        if (!LoadGreyImage(file, &image, &error) || !scanner.Scan(image, &symbols, &error)) {
            progress.Clear();
            std::fprintf(stderr, "symscan: %s: %s\n", file.c_str(), error.c_str());
            anyFailure = true;
            continue;
        }
        // The progress line is cleared before any symbol is printed so it does not mix with the
        // output; a file with no symbols leaves it showing.
        if (!symbols.empty()) progress.Clear();
        for (const ScannedSymbol& symbol : symbols) {
            const std::string line = options.json ? JsonLine(file, symbol) : TextLine(file, symbol);
            std::printf("%s\n", line.c_str());
        }
        // Flushing after each file makes its lines appear before the next, possibly slow, file is
        // decoded.
        std::fflush(stdout);
        anythingRead = anythingRead || !symbols.empty();
    }
    progress.Clear();
    if (anyFailure) return kFailure;
    return anythingRead ? kSomethingRead : kNothingRead;
}
