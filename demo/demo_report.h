// What symdemo prints and counts: the results of each decoder attempt, the
// per-image lines and the closing summary, with the texts exactly as the
// program has always printed them.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "symdec64.h"

namespace symdemo {

// Columns of the linear statistics table, by result status.
enum LinearColumn { kOtherStatus, kStatusOk, kChecksumFailed, kNotConfirmed, kNoQuietZone, kLinearColumnCount };

// Rows of the linear statistics table: one per symbology identifier.
inline constexpr int kLinearRows = 20;

struct DemoCounters {
    std::array<std::array<int, kLinearColumnCount>, kLinearRows> linear{};
    int imagesLoaded = 0;
    int linearDecoded = 0;
    int checksumFailed = 0;
    int notConfirmed = 0;
    int noQuietZone = 0;
    int dataMatrixDecoded = 0;
    int qrCodeDecoded = 0;
    int pdf417Decoded = 0;
    int aztecDecoded = 0;
    double totalMilliseconds = 0.0;
};

// Prints the results of a linear decode that reported at least one, in index
// order, and counts them; `result(i)` fetches result i (null is skipped).
// Stops at the first successful result and returns true; false when none
// was successful.
bool ReportLinearResults(std::FILE* out, const LinearImageInfo& info,
                         const std::function<const LinearResult*(int)>& result, DemoCounters& counters);

enum class MatrixFamily { kDataMatrix, kQrCode, kPdf417, kAztec };

// A two-dimensional result as printed: its length and the bytes that follow
// "length * ".
struct PrintedText {
    int length = 0;
    std::string bytes;
};

// Data Matrix, PDF417 and Aztec texts: a zero-terminated string (a null
// text prints as empty).
PrintedText CStringText(int length, const char* text);
// QR Code texts: `length` UTF-16 units, each printed as one character (its
// low byte).
PrintedText Utf16Text(int length, const uint16_t* text);

// Prints the count and every result of a decode that succeeded, and counts
// one success of the family per result.
void ReportMatrixResults(std::FILE* out, MatrixFamily family, int count,
                         const std::function<PrintedText(int)>& result, DemoCounters& counters);

void PrintLoadFailure(std::FILE* out, int code);
// The decoding time of one image, in milliseconds.
void PrintImageTime(std::FILE* out, double milliseconds);
// The statistics table, counters and (when an image was loaded) the
// average time per image.
void PrintSummary(std::FILE* out, const DemoCounters& counters);

}  // namespace symdemo
