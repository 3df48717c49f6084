// symdemo as a user runs it: in a directory with a Samples folder, standard
// input at its end. Decoding times vary from run to run and are matched by
// pattern.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "bmp_file.h"
#include "bmp_writer.h"
#include "demo/program_run.h"
#include "demo/zero_summary.h"
#include "demo_samples.h"
#include "sample_names.h"
#include "support/renderer.h"

namespace {

using demotest::ProgramRun;
using demotest::TempDirectory;

// A run directory with an empty Samples folder.
struct DemoDirectory {
    TempDirectory directory{"symdemo"};
    std::string samples = directory.Path() + "/Samples";
    DemoDirectory() { std::filesystem::create_directories(samples); }

    void Add(const std::string& name, symtest::Image& image) const {
        ASSERT_EQ(qorvix::SaveBmpFile((samples + "/" + name).c_str(), image.Rows(), image.Width(), image.Height()), 0);
    }
    ProgramRun RunSymdemo() const { return demotest::RunProgram(directory.Path(), demotest::ShellQuoted(SYMDEMO_PROGRAM)); }
};

// The transcript with every time replaced by "#".
std::string WithTimesMasked(const std::string& transcript) {
    const std::string masked = std::regex_replace(transcript, std::regex("time= *[0-9]+\\.[0-9]{2}"), "time=#");
    return std::regex_replace(masked, std::regex("Avr\\. time = [0-9]+\\.[0-9]{2}\n"), "Avr. time = #\n");
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The part of the transcript that belongs to one sample file: from its path
// to the next file's.
std::string LinesOf(const std::string& transcript, const std::string& name) {
    const std::string start = "\n./Samples/" + name + " ";
    const size_t begin = transcript.find(start);
    if (begin == std::string::npos) return "(no line for " + name + ")";
    const size_t end = transcript.find("\n./Samples/", begin + start.size());
    return transcript.substr(begin + start.size(), end == std::string::npos ? std::string::npos : end - begin - start.size());
}

symtest::EncodedSymbol QrCode(const std::string& text) {
    return symtest::Encode({.symbology = BARCODE_QRCODE, .data = text});
}

symtest::EncodedSymbol Code128(const std::string& text) {
    return symtest::Encode({.symbology = BARCODE_CODE128, .data = text});
}

// The generated samples, read by every family. Update the expected
// transcript with SYMDEMO_UPDATE_GOLDEN=1 after a change that is meant.
TEST(Symdemo, TranscriptOnTheGeneratedSamples) {
    DemoDirectory run;
    for (const symdemo::SampleImage& sample : symdemo::DemoSamples())
        ASSERT_TRUE(symdemo::WriteBmp(run.samples + "/" + sample.fileName, sample.picture, sample.bitsPerPixel));
    const ProgramRun result = run.RunSymdemo();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    const std::string transcript = WithTimesMasked(result.output);
    if (std::getenv("SYMDEMO_UPDATE_GOLDEN")) std::ofstream(SYMDEMO_GOLDEN, std::ios::binary) << transcript;
    EXPECT_EQ(transcript, ReadFile(SYMDEMO_GOLDEN));
}

TEST(Symdemo, WithNoSampleEveryFileIsMissingAndTheSummaryIsZeroWithoutAverage) {
    DemoDirectory run;
    std::string expected;
    for (const char* name : symdemo::kSampleNames) expected += std::string("\n./Samples/") + name + " ResLoadBMP == -100 \n";
    expected += demotest::kZeroSummary;
    expected += "\nPrint 'Enter' to exit>\n";
    const ProgramRun result = run.RunSymdemo();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, expected);
}

// After QR Code reads an image, the next image is offered to QR Code first:
// an image with a QR Code and a Code 128 symbol is then read as QR Code, and
// a Code 128 image reaches linear A only after QR Code has failed on it.
TEST(Symdemo, TheLastSuccessfulDecoderIsTriedFirst) {
    DemoDirectory run;
    symtest::Image qrOnly = symtest::Render(QrCode("first QR"), {.moduleSize = 4}).image;
    symtest::Image both = symtest::Render({{QrCode("second QR"), {.moduleSize = 4, .centerX = 120, .centerY = 150}},
                                           {Code128("BOTH-128"), {.moduleSize = 3, .centerX = 500, .centerY = 150}}},
                                          {.width = 760, .height = 300})
                              .image;
    // The default symbology set asks for quiet zones of 17 narrow widths.
    symtest::Image code128 = symtest::Render(Code128("ONLY-128"), {.moduleSize = 3, .quietZone = 20}).image;
    run.Add("QR_v3.bmp", qrOnly);
    run.Add("nzp-n.BMP", both);
    run.Add("nzp.BMP", code128);

    const std::string transcript = WithTimesMasked(run.RunSymdemo().output);
    // Linear A, then Data Matrix (silent when it fails), then QR Code.
    EXPECT_EQ(LinesOf(transcript, "QR_v3.bmp"), " 0 ,QR count = 1\n      8 * first QR\nQR=OK!\n,  time=#");
    EXPECT_EQ(LinesOf(transcript, "nzp-n.BMP"), " ,QR count = 1\n      9 * second QR\nQR=OK!\n,  time=#");
    EXPECT_EQ(LinesOf(transcript, "nzp.BMP"), " 1\n       C128:    ]C0 : 8 * ONLY-128 =OK!,  time=#");
    EXPECT_EQ(LinesOf(transcript, "UPCE_Addon.bmp"), "ResLoadBMP == -100 \n");
    EXPECT_NE(transcript.find("\n count=3,  1D decoded=1  \n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("QR Code decoded=2 \n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Avr. time = #\n"), std::string::npos) << transcript;
}

}  // namespace
