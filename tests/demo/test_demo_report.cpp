/*
 * Checks the demo's report printers by running each one against a CapturedOutput file and
 * comparing the captured text with exact strings. LinearRead builds a LinearResult whose data
 * pointer skips a symbology identifier stored just in front of the data. ReportLinear feeds a
 * vector of these to ReportLinearResults through an index callback and returns the text, and it
 * can also hand back the decoded flag. ReportMatrix does the same for ReportMatrixResults with
 * PrintedText values. Other tests check how DemoCounters rows and status columns are bumped, and
 * the exact layout of the load-failure, time and summary lines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/captured_output.h"
#include "demo/zero_summary.h"
#include "demo_report.h"

namespace {

using demotest::CapturedOutput;
using symdemo::DemoCounters;
using symdemo::MatrixFamily;
using symdemo::PrintedText;

// A linear result whose data is preceded by its symbology identifier, as the
// library stores it.
struct LinearRead {
    // Identifier and data share one string, so the data follows the identifier in memory. Only the
    // data's size goes into the 8-bit length field.
    LinearRead(int symbology, int status, const std::string& identifier, const std::string& data)
        : storage(identifier + data), dataOffset(identifier.size()) {
        result.symbology = static_cast<int16_t>(symbology);
        result.status = static_cast<int16_t>(status);
        result.length = static_cast<uint8_t>(data.size());
    }
    // The record, its data pointer into this read's storage.
    const LinearResult* Get() {
        // The pointer is set on every call, not in the constructor, because copying or
        // reallocating the vector moves each string's bytes. Refreshing it here keeps it inside
        // this object's own storage.
        result.data = storage.data() + dataOffset;
        return &result;
    }
    std::string storage;
    // Where the data starts in storage: the identifier's length, for example 3 for "]C0".
    size_t dataOffset;
    LinearResult result{};
};

// Prints `reads` as one decode's results.
std::string ReportLinear(std::vector<LinearRead>& reads, DemoCounters& counters, bool* decoded = nullptr,
                         int timeOut = 0) {
    CapturedOutput out;
    // The record count is the number of reads. The third member carries timeOut, which the
    // four-state test sets to 1 to get the TIMEOUT marker.
    const LinearImageInfo info{static_cast<int32_t>(reads.size()), 0, timeOut};
    // The callback maps index i to the i-th read's record. ok is the printer's return, and the
    // tests show it true only when a status-0 result is reported.
    const bool ok = symdemo::ReportLinearResults(
        out.file(), info, [&](int i) { return reads[static_cast<size_t>(i)].Get(); }, counters);
    if (decoded) *decoded = ok;
    return out.Text();
}

// Every case has status 0, identifier ]C0 and data ABC, so the lines differ only in their label.
// Symbologies 8 and 16 both print Unknown, and the two ADDON labels get wider padding than the
// rest.
TEST(LinearReport, PrintsLabelIdentifierLengthAndTextOfEachSymbology) {
    struct Case {
        int symbology;
        const char* expected;
    };
    const Case cases[] = {
        {1, "\n       C128:    ]C0 : 3 * ABC =OK!"},
        {2, "\n       C39:     ]C0 : 3 * ABC =OK!"},
        {3, "\n       Cbar:    ]C0 : 3 * ABC =OK!"},
        {4, "\n       Il 2/5:  ]C0 : 3 * ABC =OK!"},
        {5, "\n       EAN13:   ]C0 : 3 * ABC =OK!"},
        {6, "\n       EAN8:    ]C0 : 3 * ABC =OK!"},
        {7, "\n       UPCE:    ]C0 : 3 * ABC =OK!"},
        {8, "\n       Unknown: ]C0 : 3 * ABC =OK!"},
        {10, "\n       Pharma:  ]C0 : 3 * ABC =OK!"},
        {14, "\n       EAN13_ADDON:   ]C0 : 3 * ABC =OK!"},
        {15, "\n       UPCE_ADDON:    ]C0 : 3 * ABC =OK!"},
        {16, "\n       Unknown: ]C0 : 3 * ABC =OK!"},
    };
    for (const Case& c : cases) {
        std::vector<LinearRead> reads{{c.symbology, 0, "]C0", "ABC"}};
        DemoCounters counters;
        EXPECT_EQ(ReportLinear(reads, counters), c.expected) << "symbology " << c.symbology;
    }
}

// Statuses 6, 7 and 8 print CS, Nc and QZ and each bump a summary counter, while status 9 prints
// no flag. The status-0 EAN13 read ends the report, so the sixth read is never fetched or counted.
// Symbology 40 is counted in row 16.
TEST(LinearReport, CountsByIdentifierAndStatusAndStopsAtTheFirstSuccess) {
    std::vector<LinearRead> reads{
        {1, 6, "]C0", "A1"}, {2, 7, "]A0", "B2"}, {8, 8, "]X0", "C3"}, {40, 9, "]X0", "D4"},
        {5, 0, "]E0", "4006381333931"}, {1, 0, "]C0", "never printed"},
    };
    DemoCounters counters;
    bool decoded = false;
    // Each line prints the data length before the '*', for example 13 for the thirteen EAN-13
    // digits.
    EXPECT_EQ(ReportLinear(reads, counters, &decoded),
              "\n       C128:    ]C0 : 2 * A1 =CS!"
              "\n       C39:     ]A0 : 2 * B2 =Nc!"
              "\n       Unknown: ]X0 : 2 * C3 =QZ!"
              "\n       Unknown: ]X0 : 2 * D4 "
              "\n       EAN13:   ]E0 : 13 * 4006381333931 =OK!");
    EXPECT_TRUE(decoded);
    EXPECT_EQ(counters.linear[1][symdemo::kChecksumFailed], 1);
    EXPECT_EQ(counters.linear[2][symdemo::kNotConfirmed], 1);
    EXPECT_EQ(counters.linear[8][symdemo::kNoQuietZone], 1);  // POSTNET row, though labelled Unknown
    EXPECT_EQ(counters.linear[16][symdemo::kOtherStatus], 1);  // identifiers beyond 19
    EXPECT_EQ(counters.linear[5][symdemo::kStatusOk], 1);
    EXPECT_EQ(counters.linear[1][symdemo::kStatusOk], 0);
    EXPECT_EQ(counters.linearDecoded, 1);
    EXPECT_EQ(counters.checksumFailed, 1);
    EXPECT_EQ(counters.notConfirmed, 1);
    EXPECT_EQ(counters.noQuietZone, 1);
}

// decoded starts true, so seeing it false proves the flag is written even when nothing succeeds.
TEST(LinearReport, WithoutASuccessfulResultTheImageIsNotDecoded) {
    std::vector<LinearRead> reads{{3, 7, "]F0", "A123B"}};
    DemoCounters counters;
    bool decoded = true;
    EXPECT_EQ(ReportLinear(reads, counters, &decoded), "\n       Cbar:    ]F0 : 5 * A123B =Nc!");
    EXPECT_FALSE(decoded);
}

// "xyz" does not start with ']' and is left out of the line. The data pointer still starts past
// its three bytes, so only DATA is printed.
TEST(LinearReport, IdentifierIsPrintedOnlyWhenItStartsWithABracket) {
    std::vector<LinearRead> reads{{0, 0, "xyz", "DATA"}};
    DemoCounters counters;
    EXPECT_EQ(ReportLinear(reads, counters), "\n       Unknown: 4 * DATA =OK!");
    // Identifier 0 is not counted in the table, but a success still counts.
    for (const auto& row : counters.linear)
        for (int count : row) EXPECT_EQ(count, 0);
    EXPECT_EQ(counters.linearDecoded, 1);
}

// The bar count is placed as a 32-bit value at byte 7748 of a 7752-byte area, so it fills the last
// four bytes. A timeOut of 1 adds the TIMEOUT marker before the OK flag.
TEST(LinearReport, FourStateCodeShowsItsBarCountAndTimeOutIsFlagged) {
    std::vector<LinearRead> reads{{17, 0, "]X0", "FATDAF"}};
    std::vector<unsigned char> sharedArea(7752, 0);
    const int32_t bars = 69;
    std::memcpy(sharedArea.data() + 7748, &bars, sizeof bars);
    reads[0].result.sharedArea = sharedArea.data();
    DemoCounters counters;
    EXPECT_EQ(ReportLinear(reads, counters, nullptr, 1),
              "\n       TADF, barcount=69    ]X0 : 6 * FATDAF == TIMEOUT! =OK!");
    EXPECT_EQ(counters.linear[17][symdemo::kStatusOk], 1);
}

// Prints `texts` as one matrix decode of `family`, fetching each text by index.
std::string ReportMatrix(MatrixFamily family, const std::vector<PrintedText>& texts, DemoCounters& counters) {
    CapturedOutput out;
    symdemo::ReportMatrixResults(out.file(), family, static_cast<int>(texts.size()),
                                 [&](int i) { return texts[static_cast<size_t>(i)]; }, counters);
    return out.Text();
}

// One DemoCounters is shared by three reports, and each family's counter rises once per text: 1, 2
// and 1. A null text prints nothing after "* ". The Aztec text stops at its embedded NUL even
// though its length is 4.
TEST(MatrixReport, PrintsCountTextsAndOneSuccessPerResult) {
    DemoCounters counters;
    EXPECT_EQ(ReportMatrix(MatrixFamily::kDataMatrix, {symdemo::CStringText(5, "Hello")}, counters),
              " ,DM count = 1\n      5 * Hello\nDM=OK!\n");
    EXPECT_EQ(ReportMatrix(MatrixFamily::kPdf417,
                           {symdemo::CStringText(3, "one"), symdemo::CStringText(0, nullptr)}, counters),
              " ,PDF count = 2\n      3 * one\nPDF=OK!\n\n      0 * \nPDF=OK!\n");
    EXPECT_EQ(ReportMatrix(MatrixFamily::kAztec, {symdemo::CStringText(4, "Az\0tec")}, counters),
              " ,AZ count = 1\n      4 * Az\nAZ=OK!\n");  // printed as a C string
    EXPECT_EQ(counters.dataMatrixDecoded, 1);
    EXPECT_EQ(counters.pdf417Decoded, 2);
    EXPECT_EQ(counters.aztecDecoded, 1);
}

// Each UTF-16 unit comes out as its low byte, so 0x00E9 prints as \xE9 and 0x20AC as \xAC. The
// length 4 sets how many units are printed.
TEST(MatrixReport, QrCodeTextsPrintEveryUnitAsOneCharacter) {
    const uint16_t text[] = {'Q', 0x00E9, 0x20AC, 'R', 0};
    DemoCounters counters;
    EXPECT_EQ(ReportMatrix(MatrixFamily::kQrCode, {symdemo::Utf16Text(4, text)}, counters),
              std::string(" ,QR count = 1\n      4 * Q\xE9\xAC" "R\nQR=OK!\n"));
    EXPECT_EQ(counters.qrCodeDecoded, 1);
}

// A load failure prints its code followed by a space and a newline. Times have two decimals in a
// field at least seven wide, so 3.14159 pads to "   3.14" while 12345.678 overflows it to
// "12345.68".
TEST(DemoLines, LoadFailureAndTime) {
    CapturedOutput out;
    symdemo::PrintLoadFailure(out.file(), -100);
    symdemo::PrintImageTime(out.file(), 3.14159);
    symdemo::PrintImageTime(out.file(), 12345.678);
    EXPECT_EQ(out.Text(), "ResLoadBMP == -100 \n,  time=   3.14,  time=12345.68");
}

// kZeroSummary is also the expected tail of a full program run with an empty Samples folder.
TEST(Summary, WithNoImageLoadedAllCountersAreZeroAndNoAverageIsPrinted) {
    CapturedOutput out;
    symdemo::PrintSummary(out.file(), DemoCounters{});
    EXPECT_EQ(out.Text(), demotest::kZeroSummary);
}

// The average is totalMilliseconds over imagesLoaded: 10.0 / 3 prints 3.33. Row 19's 1234 fills
// its four-character column, so it sits straight after the '!'.
TEST(Summary, ShowsTheCountersAndTheAverageTime) {
    DemoCounters counters;
    counters.linear[1] = {9, 2, 1, 3, 4};  // the first column is not shown
    counters.linear[19][symdemo::kStatusOk] = 1234;
    counters.imagesLoaded = 3;
    counters.linearDecoded = 5;
    counters.noQuietZone = 6;
    counters.checksumFailed = 7;
    counters.notConfirmed = 8;
    counters.dataMatrixDecoded = 1;
    counters.qrCodeDecoded = 2;
    counters.pdf417Decoded = 3;
    counters.aztecDecoded = 4;
    counters.totalMilliseconds = 10.0;
    CapturedOutput out;
    symdemo::PrintSummary(out.file(), counters);
    const std::string text = out.Text();
    EXPECT_NE(text.find("CODE128      !   2 ,   1 ,   3 ,   4 \n"), std::string::npos);
    EXPECT_NE(text.find("SUISSPOST    !1234 ,   0 ,   0 ,   0 \n"), std::string::npos);
    EXPECT_NE(text.find("\n count=3,  1D decoded=5  \n"), std::string::npos);
    EXPECT_NE(text.find("\n SUCCESSFUL=5, NOT_QUIET_ZONE=6, CHECKSUM_FAILED=7, NOT_CONFIRMED=8 \n"), std::string::npos);
    EXPECT_NE(text.find("Data Matrix decoded=1 \n=========================================\n\nQR Code decoded=2 \n"
                        "=========================================\n\nPDF417 decoded=3 \n"
                        "=========================================\n\nAztec decoded=4 \n"
                        "=========================================\n\nAvr. time = 3.33\n"),
              std::string::npos);
    // The average is the last 17 characters, so nothing is printed after it.
    EXPECT_EQ(text.substr(text.size() - 17), "Avr. time = 3.33\n");
}

}  // namespace
