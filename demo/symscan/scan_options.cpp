/*
 * Parses symscan's command line into ScanOptions and maps --formats names to families.
 * ParseArguments walks the arguments once: it sorts them into flags, format lists and inputs, and
 * stops at the first error with a message. ParseFormats splits each list and adds families through
 * FamilyByName, keeping the first occurrence of each. FamilyName gives the family's name for
 * messages, and kUsage is the help text.
 */
#include "scan_options.h"

#include <algorithm>
#include <sstream>

namespace symscan {
namespace {

struct NamedFamily {
    const char* name;
    Family family;
};

// Several names map to one family. Matching is exact and case-sensitive, so "QR" is unknown.
constexpr NamedFamily kFamilyNames[] = {
    {"linear", Family::kLinear}, {"1d", Family::kLinear},        {"datamatrix", Family::kDataMatrix},
    {"dm", Family::kDataMatrix}, {"qr", Family::kQrCode},        {"pdf417", Family::kPdf417},
    {"pdf", Family::kPdf417},    {"aztec", Family::kAztec},      {"az", Family::kAztec},
};

bool ParseFormats(const std::string& list, std::vector<Family>* families, std::string* error) {
    std::istringstream names(list);
    // A trailing comma adds no empty name, so "qr," is accepted, but "qr,,dm" fails on the empty
    // name ''.
    for (std::string name; std::getline(names, name, ',');) {
        Family family;
        if (!FamilyByName(name, &family)) {
            *error = "unknown format '" + name + "' (known: linear, datamatrix, qr, pdf417, aztec)";
            return false;
        }
        // Duplicates are dropped in first-seen order: "qr,dm,qr" gives QR Code then Data Matrix.
        // Repeated --formats options add to the same list.
        if (std::find(families->begin(), families->end(), family) == families->end()) families->push_back(family);
    }
    // Only an empty list reaches this point, since getline yields no name for "".
    if (families->empty()) {
        *error = "--formats needs at least one format";
        return false;
    }
    return true;
}

}  // namespace

const char kUsage[] =
    "usage: symscan [options] IMAGE|FOLDER...\n"
    "Decodes the barcodes and two-dimensional symbols in BMP, PGM/PPM, PNG and JPEG\n"
    "images (a folder: every image file in it and its subfolders) and prints one\n"
    "line per symbol: file, symbology, text (escaped) and status, separated by tabs.\n"
    "\n"
    "options:\n"
    "  --formats LIST  decode only these families, comma-separated: linear (1d),\n"
    "                  datamatrix (dm), qr, pdf417 (pdf), aztec (az); default all\n"
    "  --json          print one JSON object per symbol instead, with its symbology\n"
    "                  identifier, corners, status words and grades\n"
    "  --grade         grade print quality (grades 4 = A .. 0 = F)\n"
    "  -h, --help      show this help\n"
    "\n"
    "exit status: 0 something was read, 1 nothing was read, 2 a file could not be\n"
    "read or the command line was wrong\n";

bool FamilyByName(const std::string& name, Family* family) {
    for (const NamedFamily& entry : kFamilyNames) {
        if (name == entry.name) {
            *family = entry.family;
            return true;
        }
    }
    return false;
}

const char* FamilyName(Family family) {
    switch (family) {
        case Family::kLinear: return "linear";
        case Family::kDataMatrix: return "Data Matrix";
        case Family::kQrCode: return "QR Code";
        case Family::kPdf417: return "PDF417";
        // Aztec leaves the switch so that every path reaches a return.
        case Family::kAztec: break;
    }
    return "Aztec";
}

bool ParseArguments(const std::vector<std::string>& arguments, ScanOptions* options, std::string* error) {
    bool onlyInputs = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument, or any argument after "--", is taken as an input. A lone "-" is
        // reported as an unknown option.
        if (onlyInputs || argument.empty() || argument[0] != '-') {
            options->inputs.push_back(argument);
        } else if (argument == "--") {
            onlyInputs = true;
        } else if (argument == "--json") {
            options->json = true;
        } else if (argument == "--grade") {
            options->grade = true;
        } else if (argument == "-h" || argument == "--help") {
            options->help = true;
        } else if (argument == "--formats" || argument.rfind("--formats=", 0) == 0) {
            std::string list;
            if (argument == "--formats") {
                // The list is the next argument; if none is left, the command line is rejected.
                if (++i == arguments.size()) {
                    *error = "--formats needs a list of formats";
                    return false;
                }
                list = arguments[i];
            } else {
                // Drops the 10 characters of "--formats=", so "--formats=" alone gives an empty
                // list, which ParseFormats rejects.
                list = argument.substr(10);
            }
            if (!ParseFormats(list, &options->families, error)) return false;
        } else {
            *error = "unknown option '" + argument + "'";
            return false;
        }
    }
    // No inputs are needed when help was asked for.
    if (options->inputs.empty() && !options->help) {
        *error = "no image given";
        return false;
    }
    return true;
}

}  // namespace symscan
