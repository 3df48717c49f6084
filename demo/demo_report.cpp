/*
 * Formats and tallies symdemo's decode results. ReportLinearResults passes each linear result to
 * ReportLinearResult, which prints its label, length and text and then adds to the table cell
 * chosen by symbology and LinearColumnOf, and to a status total. ReportMatrixResults takes format
 * strings and a counter member pointer from TextsOf, so one loop serves all four two-dimensional
 * families. PrintSummary reads every counter back, so it belongs after the last image is reported.
 */
#include "demo_report.h"

#include <cstring>

namespace symdemo {
namespace {

// The four-state decoder's per-decode block: its last 32-bit value is the
// bar count of the symbol.
constexpr size_t kSharedAreaBytes = 7752;

// Identifiers outside the table's named rows are counted in this row.
constexpr int kOtherSymbologyRow = 16;

void PrintLinearLabel(std::FILE* out, const LinearResult& result) {
    switch (result.symbology) {
        case LINEAR_CODE128: std::fputs(" C128:   ", out); break;
        case LINEAR_CODE39: std::fputs(" C39:    ", out); break;
        case LINEAR_CODABAR: std::fputs(" Cbar:   ", out); break;
        case LINEAR_INTERLEAVED_2_OF_5: std::fputs(" Il 2/5: ", out); break;
        case LINEAR_EAN13: std::fputs(" EAN13:  ", out); break;
        case LINEAR_EAN8: std::fputs(" EAN8:   ", out); break;
        case LINEAR_UPCE: std::fputs(" UPCE:   ", out); break;
        case LINEAR_PHARMACODE: std::fputs(" Pharma: ", out); break;
        case LINEAR_EAN13_ADDON: std::fputs(" EAN13_ADDON:  ", out); break;
        case LINEAR_UPCE_ADDON: std::fputs(" UPCE_ADDON:   ", out); break;
        case LINEAR_FOUR_STATE: {
            int32_t barCount = 0;
            // The bar count is the last int32_t of the block, copied from offset 7752 - 4 = 7748
            // with memcpy, which needs no int32_t alignment; with no block the label shows
            // barcount=0.
            if (result.sharedArea)
                std::memcpy(&barCount, result.sharedArea + kSharedAreaBytes - sizeof barCount, sizeof barCount);
            std::fprintf(out, " TADF, barcount=%d   ", barCount);
            break;
        }
        // Every identifier without a case here prints as Unknown:.
        default: std::fputs(" Unknown:", out); break;
    }
}

int LinearColumnOf(int status) {
    switch (status) {
        case LINEAR_SUCCESSFUL: return kStatusOk;
        case LINEAR_CHECKSUM_FAILED: return kChecksumFailed;
        case LINEAR_NOT_CONFIRMED: return kNotConfirmed;
        case LINEAR_NOT_QUIET_ZONE: return kNoQuietZone;
        // Statuses other than the four named ones land in column kOtherStatus, which PrintSummary
        // never prints.
        default: return kOtherStatus;
    }
}

// Prints one result and counts it; true when its status is successful.
bool ReportLinearResult(std::FILE* out, const LinearImageInfo& info, const LinearResult& result,
                        DemoCounters& counters) {
    std::fputs("\n      ", out);
    PrintLinearLabel(out, result);
    // A null data pointer prints as an empty text.
    const char* data = result.data ? result.data : "";
    if (result.data && data[-3] == ']') std::fprintf(out, " %c%c%c :", data[-3], data[-2], data[-1]);
    std::fprintf(out, " %d * %s ", result.length, data);
    // The mark is repeated on every result printed for a timed-out image.
    if (info.timeOut == 1) std::fputs("== TIMEOUT! ", out);

    // Identifiers of 0 or below are not tabled. Those at or above kLinearRows (20) share row 16:
    // identifier 23, for example, is counted in row 16, whose summary name is blank.
    if (result.symbology > 0) {
        const int row = result.symbology < kLinearRows ? result.symbology : kOtherSymbologyRow;
        ++counters.linear[static_cast<size_t>(row)][static_cast<size_t>(LinearColumnOf(result.status))];
    }
    // Only these four statuses add to a total, and only success stops the caller's loop.
    switch (result.status) {
        case LINEAR_CHECKSUM_FAILED:
            std::fputs("=CS!", out);
            ++counters.checksumFailed;
            return false;
        case LINEAR_NOT_CONFIRMED:
            std::fputs("=Nc!", out);
            ++counters.notConfirmed;
            return false;
        case LINEAR_NOT_QUIET_ZONE:
            std::fputs("=QZ!", out);
            ++counters.noQuietZone;
            return false;
        case LINEAR_SUCCESSFUL:
            std::fputs("=OK!", out);
            ++counters.linearDecoded;
            return true;
        // Any other status is counted in the table's kOtherStatus column only.
        default: return false;
    }
}

struct MatrixTexts {
    const char* countFormat;
    const char* success;
    // Member pointer to the family's success counter, which ReportMatrixResults increments through
    // counters.*decoded.
    int DemoCounters::*decoded;
};

MatrixTexts TextsOf(MatrixFamily family) {
    switch (family) {
        case MatrixFamily::kDataMatrix: return {" ,DM count = %d", "\nDM=OK!\n", &DemoCounters::dataMatrixDecoded};
        case MatrixFamily::kQrCode: return {" ,QR count = %d", "\nQR=OK!\n", &DemoCounters::qrCodeDecoded};
        case MatrixFamily::kPdf417: return {" ,PDF count = %d", "\nPDF=OK!\n", &DemoCounters::pdf417Decoded};
        // Aztec breaks out to the return after the switch, which also serves any value outside the
        // enum.
        case MatrixFamily::kAztec: break;
    }
    return {" ,AZ count = %d", "\nAZ=OK!\n", &DemoCounters::aztecDecoded};
}

// Summary names of the linear symbologies, by identifier (twelve characters).
constexpr const char* kSymbologyNames[kLinearRows] = {
    "",             "CODE128     ", "CODE39      ", "CODABAR     ", "INTERLEAVED ", "EAN13       ", "EAN8        ",
    "UPCE        ", "POSTNET     ", "IMB         ", "PHARMACODE  ", "RSS         ", "RSS_L       ", "RSS_E       ",
    "EAN13 addon ", "UPCE addon  ", "            ", "TADF        ", "NZP         ", "SUISSPOST   ",
};

constexpr char kSeparator[] = "=========================================\n\n";

}  // namespace

bool ReportLinearResults(std::FILE* out, const LinearImageInfo& info,
                         const std::function<const LinearResult*(int)>& result, DemoCounters& counters) {
    // Stops at the first success, so later results of the same image are neither printed nor
    // counted.
    for (int index = 0; index < info.count; ++index) {
        const LinearResult* read = result(index);
        if (read && ReportLinearResult(out, info, *read, counters)) return true;
    }
    return false;
}

// The length is passed through as given, not measured from the text.
PrintedText CStringText(int length, const char* text) { return {length, text ? text : ""}; }

PrintedText Utf16Text(int length, const uint16_t* text) {
    PrintedText printed{length, {}};
    // Each UTF-16 unit is cut to its low byte, so 0x00E9 prints as byte 0xE9 and 0x4E2D as 0x2D.
    // The loop stops at length, so the text needs no terminator; a null text gives empty bytes but
    // keeps the length.
    for (int i = 0; text && i < length; ++i) printed.bytes += static_cast<char>(static_cast<unsigned char>(text[i]));
    return printed;
}

void ReportMatrixResults(std::FILE* out, MatrixFamily family, int count,
                         const std::function<PrintedText(int)>& result, DemoCounters& counters) {
    const MatrixTexts texts = TextsOf(family);
    std::fprintf(out, texts.countFormat, count);
    for (int index = 0; index < count; ++index) {
        const PrintedText text = result(index);
        std::fprintf(out, "\n      %d * ", text.length);
        // fwrite writes every byte, so a text with embedded zero bytes is printed in full.
        std::fwrite(text.bytes.data(), 1, text.bytes.size(), out);
        std::fputs(texts.success, out);
        // One success is counted per result, so a decode reporting three symbols adds 3.
        ++(counters.*texts.decoded);
    }
}

void PrintLoadFailure(std::FILE* out, int code) { std::fprintf(out, "ResLoadBMP == %d \n", code); }

void PrintImageTime(std::FILE* out, double milliseconds) { std::fprintf(out, ",  time=%7.2f", milliseconds); }

void PrintSummary(std::FILE* out, const DemoCounters& counters) {
    std::fputs("\n\n", out);
    std::fputs("1D Symbology !  OK ,  CS , Conf,  QZ \n", out);
    std::fputs("-------------------------------------\n", out);
    // Row 0 is left out, matching its empty name and the fact that identifier 0 is never tabled.
    for (int id = 1; id < kLinearRows; ++id) {
        const auto& row = counters.linear[static_cast<size_t>(id)];
        std::fprintf(out, "%s !%4d ,%4d ,%4d ,%4d \n", kSymbologyNames[id], row[kStatusOk], row[kChecksumFailed],
                     row[kNotConfirmed], row[kNoQuietZone]);
    }
    std::fprintf(out, "\n count=%d,  1D decoded=%d  \n", counters.imagesLoaded, counters.linearDecoded);
    std::fprintf(out, "\n SUCCESSFUL=%d, NOT_QUIET_ZONE=%d, CHECKSUM_FAILED=%d, NOT_CONFIRMED=%d \n",
                 counters.linearDecoded, counters.noQuietZone, counters.checksumFailed, counters.notConfirmed);
    std::fputs("\n=========================================\n", out);
    std::fprintf(out, "Data Matrix decoded=%d \n", counters.dataMatrixDecoded);
    std::fputs(kSeparator, out);
    std::fprintf(out, "QR Code decoded=%d \n", counters.qrCodeDecoded);
    std::fputs(kSeparator, out);
    std::fprintf(out, "PDF417 decoded=%d \n", counters.pdf417Decoded);
    std::fputs(kSeparator, out);
    std::fprintf(out, "Aztec decoded=%d \n", counters.aztecDecoded);
    std::fputs(kSeparator, out);
    // Guards the division: with no image loaded, the average line is left out.
    if (counters.imagesLoaded > 0)
        std::fprintf(out, "Avr. time = %.2f\n", counters.totalMilliseconds / counters.imagesLoaded);
}

}  // namespace symdemo
