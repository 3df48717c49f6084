// symscan as a user runs it, on folders of rendered symbols in BMP, PGM and
// PNG files, with every decoder family the library has.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <zint.h>

#include <map>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "demo/program_run.h"
#include "support/renderer.h"

namespace {

using demotest::ProgramRun;
using demotest::ShellQuoted;
using demotest::TempDirectory;

// Reads the JSON string literal that starts at text[*at] (its opening
// quote), decoding the escapes symscan writes, into UTF-8.
std::string JsonStringAt(const std::string& text, size_t* at) {
    // The value is decoded into a new string, and *at is moved past the closing quote.
    std::string value;
    size_t i = *at + 1;
    // An escaped quote cannot end the loop, because the backslash branch consumes the character
    // after it.
    for (; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] != '\\') {
            value += text[i];
            continue;
        }
        // The character after the backslash decides the decoding.
        const char kind = text[++i];
        if (kind == 'u') {
            const unsigned code = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (code < 0x80) {
                value += static_cast<char>(code);
            } else {  // symscan writes \u only for single bytes
                // A code of 0x80 or more is written as two UTF-8 bytes; for example, 0xE9 gives
                // 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
                value += static_cast<char>(0xC0 | code >> 6);
                value += static_cast<char>(0x80 | (code & 0x3F));
            }
        } else {
            // n, r and t map to their control characters; anything else, such as a quote or
            // backslash, stands for itself.
            value += kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : kind;
        }
    }
    *at = i + 1;
    return value;
}

// The string field `name` of a JSON line.
std::string JsonField(const std::string& line, const std::string& name) {
    // This finds the key followed by a colon and an opening quote, so only string-valued fields
    // match.
    size_t at = line.find("\"" + name + "\":\"");
    // A missing field gives a visible placeholder, so the map comparison shows it instead of
    // failing silently.
    if (at == std::string::npos) return "(no " + name + ")";
    // Moving past the name plus its two quotes and the colon lands on the value's opening quote;
    // for "file" that is 4 + 3 = 7 characters.
    at += name.size() + 3;
    return JsonStringAt(line, &at);
}

// Splits on '\n'. A trailing newline adds no empty last line, but an empty line in the middle is
// kept as an empty string.
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < output.size(); start = end + 1) {
        end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        lines.push_back(output.substr(start, end - start));
    }
    return lines;
}

enum class FileKind { kBmp, kPgm, kPng };

// Renders a symbol into `folder` as a file of the given kind; returns its path.
std::string WriteRender(const TempDirectory& folder, const std::string& name, const symtest::SymbolSpec& spec,
                        double moduleSize, FileKind kind) {
    // Quiet zones of 20 modules: the linear family's default set asks for 17 narrow widths.
    symtest::Image image =
        symtest::Render(symtest::Encode(spec), {.moduleSize = moduleSize, .quietZone = 20}, {.blurSigma = 0.6}).image;
    const std::string path = folder.Path() + "/" + name;
    switch (kind) {
        // SaveBmpFile is expected to return 0 on success.
        case FileKind::kBmp: EXPECT_EQ(qorvix::SaveBmpFile(path.c_str(), image.Rows(), image.Width(), image.Height()), 0); break;
        case FileKind::kPgm: EXPECT_TRUE(image.SavePgm(path)); break;
        case FileKind::kPng:
            // This writes a single-channel PNG whose row stride is the width.
            EXPECT_NE(stbi_write_png(path.c_str(), image.Width(), image.Height(), 1, image.Pixels().data(), image.Width()), 0);
            break;
    }
    return path;
}

// symbology is the name the report is expected to give, not the encoder's constant.
struct RenderCase {
    const char* name;
    symtest::SymbolSpec spec;
    double moduleSize;
    FileKind kind;
    const char* symbology;
};

// Two renders per family built, in every file kind.
std::vector<RenderCase> RendersOfBuiltFamilies() {
    // Each family is included only when its build macro is defined, so the list is empty if no
    // family is built.
    std::vector<RenderCase> renders;
#if defined(SYMSCAN_WITH_LINEAR)
    renders.push_back({"code128.bmp", {.symbology = BARCODE_CODE128, .data = "SYMSCAN 128"}, 3, FileKind::kBmp, "Code 128"});
    renders.push_back({"code128b.png", {.symbology = BARCODE_CODE128, .data = "second-128"}, 2.5, FileKind::kPng, "Code 128"});
#endif
#if defined(SYMSCAN_WITH_DATAMATRIX)
    renders.push_back({"dm.pgm", {.symbology = BARCODE_DATAMATRIX, .data = "Data Matrix one"}, 5, FileKind::kPgm, "Data Matrix"});
    renders.push_back({"dm2.bmp", {.symbology = BARCODE_DATAMATRIX, .data = "DM two, 2"}, 4, FileKind::kBmp, "Data Matrix"});
#endif
#if defined(SYMSCAN_WITH_QR)
    renders.push_back({"qr.png", {.symbology = BARCODE_QRCODE, .data = "QR Code one"}, 4, FileKind::kPng, "QR Code"});
    // The quotes here and the backslash in pdf2 check that escaping survives the round trip
    // through JSON.
    renders.push_back({"qr2.pgm", {.symbology = BARCODE_QRCODE, .data = "http://example.com/?q=\"2\""}, 4, FileKind::kPgm, "QR Code"});
#endif
#if defined(SYMSCAN_WITH_PDF417)
    renders.push_back({"pdf.bmp", {.symbology = BARCODE_PDF417, .data = "PDF417 via symscan"}, 3, FileKind::kBmp, "PDF417"});
    renders.push_back({"pdf2.png", {.symbology = BARCODE_PDF417, .data = "pdf\\two"}, 3, FileKind::kPng, "PDF417"});
#endif
#if defined(SYMSCAN_WITH_AZTEC)
    renders.push_back({"aztec.pgm", {.symbology = BARCODE_AZTEC, .data = "Aztec via symscan"}, 5, FileKind::kPgm, "Aztec"});
    renders.push_back({"aztec2.bmp", {.symbology = BARCODE_AZTEC, .data = "Az 2"}, 4, FileKind::kBmp, "Aztec"});
#endif
    return renders;
}

ProgramRun RunSymscan(const std::string& directory, const std::string& arguments) {
    // Only the program path is quoted here, so callers must quote their own arguments.
    return demotest::RunProgram(directory, ShellQuoted(SYMSCAN_PROGRAM) + " " + arguments);
}

TEST(Symscan, JsonReportsExactlyTheTextsOfAFolderOfRenders) {
    const TempDirectory folder("symscan_renders");
    // Keys are full paths, because symscan is given the folder and reports each file under it by
    // path.
    std::map<std::string, std::vector<std::string>> expected;  // file -> symbology and text
    for (const RenderCase& render : RendersOfBuiltFamilies()) {
        const std::string path = WriteRender(folder, render.name, render.spec, render.moduleSize, render.kind);
        // The expected text comes from what the encoder produced, not from spec.data.
        expected[path].push_back(std::string(render.symbology) + ": " + symtest::Encode(render.spec).text);
    }
    const ProgramRun run = RunSymscan(folder.Path(), "--json " + ShellQuoted(folder.Path()));
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    std::map<std::string, std::vector<std::string>> reported;
    for (const std::string& line : Lines(run.output))
        reported[JsonField(line, "file")].push_back(JsonField(line, "symbology") + ": " + JsonField(line, "text"));
    // Whole-map equality means there is no missing file, no extra file and no extra read in any
    // file.
    EXPECT_EQ(reported, expected) << run.output;
}

#if defined(SYMSCAN_WITH_QR)
TEST(Symscan, TextLinesOnlyForTheFormatsAsked) {
    const TempDirectory folder("symscan_formats");
    // The tab in the data must appear escaped in the text line.
    const std::string qr = WriteRender(folder, "qr.png", {.symbology = BARCODE_QRCODE, .data = "tab\there"}, 4, FileKind::kPng);
    const std::string other =
        WriteRender(folder, "c128.pgm", {.symbology = BARCODE_CODE128, .data = "NOT QR"}, 3, FileKind::kPgm);
    // Only QR is asked for, so the Code 128 file must produce no line.
    const ProgramRun run = RunSymscan(folder.Path(), "--formats qr " + ShellQuoted(qr) + " " + ShellQuoted(other));
    EXPECT_EQ(run.exitStatus, 0);
    // Exact output: one line, and its status is just "ok".
    EXPECT_EQ(run.output, qr + "\tQR Code\ttab\\there\tok\n");
}

TEST(Symscan, GradesOnRequest) {
    const TempDirectory folder("symscan_grades");
    const std::string qr = WriteRender(folder, "qr.bmp", {.symbology = BARCODE_QRCODE, .data = "graded"}, 5, FileKind::kBmp);
    const ProgramRun plain = RunSymscan(folder.Path(), "--json " + ShellQuoted(qr));
    EXPECT_EQ(plain.output.find("\"grades\""), std::string::npos) << plain.output;
    // The identifier is reported even without --grade.
    EXPECT_NE(plain.output.find("\"identifier\":\"]Q1\""), std::string::npos) << plain.output;
    const ProgramRun graded = RunSymscan(folder.Path(), "--json --grade " + ShellQuoted(qr));
    EXPECT_NE(graded.output.find("\"grades\":{\"overall\":"), std::string::npos) << graded.output;
}
#endif

TEST(Symscan, ExitStatusTellsWhatHappened) {
    const TempDirectory folder("symscan_exit");
    // This is a uniform grey image with nothing to find.
    symtest::Image blank(120, 80, 200);
    const std::string blankPath = folder.Path() + "/blank.pgm";
    ASSERT_TRUE(blank.SavePgm(blankPath));
    const std::string missing = folder.Path() + "/missing.png";

    // When nothing is found, the exit status is 1 and nothing is printed on either stream.
    const ProgramRun nothing = RunSymscan(folder.Path(), ShellQuoted(blankPath));
    EXPECT_EQ(nothing.exitStatus, 1);
    EXPECT_EQ(nothing.output, "");
    EXPECT_EQ(nothing.errors, "");

    // One unopenable input gives exit status 2, even though the blank image after it is read.
    const ProgramRun unreadable = RunSymscan(folder.Path(), ShellQuoted(missing) + " " + ShellQuoted(blankPath));
    EXPECT_EQ(unreadable.exitStatus, 2);
    EXPECT_EQ(unreadable.errors, "symscan: " + missing + ": cannot open it: No such file or directory\n");

    // A bad option also gives exit status 2, with a message naming the format.
    const ProgramRun wrongOption = RunSymscan(folder.Path(), "--formats maxicode " + ShellQuoted(blankPath));
    EXPECT_EQ(wrongOption.exitStatus, 2);
    EXPECT_NE(wrongOption.errors.find("unknown format 'maxicode'"), std::string::npos);

    const auto renders = RendersOfBuiltFamilies();
    ASSERT_FALSE(renders.empty());
    const std::string readable =
        WriteRender(folder, renders[0].name, renders[0].spec, renders[0].moduleSize, renders[0].kind);
    // Exit status 0 needs only one input with a symbol; the blank one adds no line.
    const ProgramRun some = RunSymscan(folder.Path(), ShellQuoted(blankPath) + " " + ShellQuoted(readable));
    EXPECT_EQ(some.exitStatus, 0) << some.errors;
    EXPECT_EQ(Lines(some.output).size(), 1u) << some.output;
}

}  // namespace
