// What symscan reports for one symbol, whatever its family.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace symscan {

enum class Family { kLinear, kDataMatrix, kQrCode, kPdf417, kAztec };

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct ScannedSymbol {
    std::string symbology;    // "Code 128", "QR Code", ...
    std::string identifier;   // symbology identifier ("]C0"), empty when the family reports none
    std::string text;         // the data as decoded (QR Code texts as UTF-8)
    std::array<Point, 4> corners{};  // in the order the family reports them
    std::vector<std::string> status;  // status words, "ok" first for a clean read
    int corrected = -1;       // codewords corrected by error correction; -1 when the family has none
    std::vector<std::pair<std::string, double>> grades;  // print-quality grades 0..4, when grading is on
};

}  // namespace symscan
