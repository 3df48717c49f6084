#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_scanner.h"
#include "scan_options.h"
#include "scan_report.h"

namespace {

using symscan::EscapeText;
using symscan::JsonString;

TEST(SymscanEscape, ControlsAndBrokenUtf8AreEscapedValidUtf8IsKept) {
    EXPECT_EQ(EscapeText("plain text"), "plain text");
    // Tab, backslash, newline and carriage return get letter escapes; the other control bytes
    // below get hex.
    EXPECT_EQ(EscapeText("a\tb\\c\nd\re"), "a\\tb\\\\c\\nd\\re");
    // DEL (0x7F) counts as a control byte too, and the hex digits are upper case.
    EXPECT_EQ(EscapeText(std::string("\x01\x1D\x7F", 3)), "\\x01\\x1D\\x7F");
    // The explicit length 5 keeps the embedded NUL, which a plain literal would end the string at.
    EXPECT_EQ(EscapeText(std::string("nul\0!", 5)), "nul\\x00!");
    // Valid sequences of two, three and four bytes pass through unchanged.
    EXPECT_EQ(EscapeText("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(EscapeText("caf\xE9"), "caf\\xE9");                      // ISO 8859-1, not UTF-8
    EXPECT_EQ(EscapeText("\xC0\x80"), "\\xC0\\x80");                   // overlong
    EXPECT_EQ(EscapeText("\xED\xA0\x80"), "\\xED\\xA0\\x80");          // surrogate
    // A sequence cut off by the end of the string is escaped byte by byte.
    EXPECT_EQ(EscapeText("end\xE2\x82"), "end\\xE2\\x82");             // cut short
    EXPECT_EQ(EscapeText("\xF4\x90\x80\x80"), "\\xF4\\x90\\x80\\x80");  // beyond U+10FFFF
}

TEST(SymscanJson, StringsAreValidJson) {
    // Quotes and backslashes get a backslash, and the value is wrapped in quotes.
    EXPECT_EQ(JsonString("say \"hi\" \\ bye"), "\"say \\\"hi\\\" \\\\ bye\"");
    EXPECT_EQ(JsonString("l1\nl2\r\t"), "\"l1\\nl2\\r\\t\"");
    EXPECT_EQ(JsonString(std::string("\x1D\0", 2)), "\"\\u001D\\u0000\"");
    EXPECT_EQ(JsonString("caf\xE9"), "\"caf\\u00E9\"");
    EXPECT_EQ(JsonString("caf\xC3\xA9 \xF0\x9F\x98\x80"), "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"");
}

TEST(SymscanText, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
    // Units in order: an ASCII letter, two single units, a surrogate pair, a lone high surrogate,
    // 'x', and a lone low surrogate at the end.
    const uint16_t units[] = {'Q', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0xD800, 'x', 0xDC00};
    EXPECT_EQ(symscan::Utf8FromUtf16(units, 8), "Q\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDx\xEF\xBF\xBD");
    // With a count of 4 the pair is cut in two, so its high surrogate has no partner and is
    // replaced.
    EXPECT_EQ(symscan::Utf8FromUtf16(units, 4), "Q\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");  // pair cut in two
    // A null pointer gives an empty string whatever the count.
    EXPECT_EQ(symscan::Utf8FromUtf16(nullptr, 3), "");
}

TEST(SymscanText, IdentifierOnlyWhenTheThreeBytesBeforeStartWithABracket) {
    const char stored[] = "]C1DATA";
    // stored + 3 points at "DATA", so the three bytes before it are "]C1".
    EXPECT_EQ(symscan::IdentifierBefore(stored + 3), "]C1");
    const char plain[] = "xC1DATA";
    EXPECT_EQ(symscan::IdentifierBefore(plain + 3), "");
    EXPECT_EQ(symscan::IdentifierBefore(nullptr), "");
}

// The tab in the text checks escaping, the fractional corners check number formatting, and the two
// statuses check joining.
symscan::ScannedSymbol ExampleSymbol() {
    symscan::ScannedSymbol symbol;
    symbol.symbology = "QR Code";
    symbol.identifier = "]Q1";
    symbol.text = "Hello\tworld";
    symbol.corners = {{{10, 20}, {110.5, 20}, {110.5, 120.25}, {10, 120.25}}};
    symbol.status = {"ok", "mirrored"};
    return symbol;
}

TEST(SymscanLines, TextLineHasFileSymbologyTextAndStatus) {
    // Fields are separated by tabs, the space in the file name is kept as is, and statuses are
    // joined by commas.
    EXPECT_EQ(symscan::TextLine("dir/a b.png", ExampleSymbol()), "dir/a b.png\tQR Code\tHello\\tworld\tok,mirrored");
}

TEST(SymscanLines, JsonLineCarriesCornersStatusCorrectionAndGrades) {
    symscan::ScannedSymbol symbol = ExampleSymbol();
    // With corrected and grades unset, neither key appears, and whole-number corners print with no
    // decimals.
    EXPECT_EQ(symscan::JsonLine("a.png", symbol),
              "{\"file\":\"a.png\",\"symbology\":\"QR Code\",\"identifier\":\"]Q1\",\"text\":\"Hello\\tworld\","
              "\"corners\":[[10,20],[110.5,20],[110.5,120.25],[10,120.25]],\"status\":[\"ok\",\"mirrored\"]}");
    symbol.corrected = 3;
    symbol.grades = {{"overall", 3}, {"symbol contrast", 3.5}};
    const std::string json = symscan::JsonLine("a.png", symbol);
    // Only the tail is matched, so this holds whatever the earlier fields look like.
    EXPECT_NE(json.find(",\"status\":[\"ok\",\"mirrored\"],\"corrected\":3,"
                        "\"grades\":{\"overall\":3,\"symbol contrast\":3.5}}"),
              std::string::npos)
        << json;
}

// families and inputs are checked only for cases where ok is true.
struct ArgumentsCase {
    std::vector<std::string> arguments;
    bool ok;
    std::vector<symscan::Family> families;
    std::vector<std::string> inputs;
};

TEST(SymscanArguments, OptionsFormatsAndInputs) {
    using symscan::Family;
    // The cases cover --formats as a separate word or after '=', short and long format names, and
    // "--" ending the options. They also cover an unknown format, an empty list, a trailing
    // --formats with no value, an unknown option, and no input at all.
    const ArgumentsCase cases[] = {
        {{"a.png"}, true, {}, {"a.png"}},
        {{"--formats", "qr,dm", "a.png", "b"}, true, {Family::kQrCode, Family::kDataMatrix}, {"a.png", "b"}},
        {{"--formats=1d,linear,pdf,az", "x"}, true, {Family::kLinear, Family::kPdf417, Family::kAztec}, {"x"}},
        {{"--formats=datamatrix,pdf417,aztec", "x"}, true, {Family::kDataMatrix, Family::kPdf417, Family::kAztec}, {"x"}},
        {{"--", "--json", "-x"}, true, {}, {"--json", "-x"}},
        {{"--formats", "qr,maxicode", "a"}, false, {}, {}},
        {{"--formats=", "a"}, false, {}, {}},
        {{"a", "--formats"}, false, {}, {}},
        {{"--colour", "a"}, false, {}, {}},
        {{"--json"}, false, {}, {}},  // no image
    };
    for (const ArgumentsCase& c : cases) {
        symscan::ScanOptions options;
        std::string error;
        const std::string joined = testing::PrintToString(c.arguments);
        ASSERT_EQ(symscan::ParseArguments(c.arguments, &options, &error), c.ok) << joined << ": " << error;
        if (!c.ok) {
            // Every refused command line must come with a message.
            EXPECT_FALSE(error.empty()) << joined;
            continue;
        }
        EXPECT_EQ(options.families, c.families) << joined;
        EXPECT_EQ(options.inputs, c.inputs) << joined;
    }
}

TEST(SymscanArguments, JsonGradeAndHelp) {
    symscan::ScanOptions options;
    std::string error;
    // Options may come after the input.
    ASSERT_TRUE(symscan::ParseArguments({"--grade", "img.bmp", "--json"}, &options, &error));
    EXPECT_TRUE(options.json);
    EXPECT_TRUE(options.grade);
    symscan::ScanOptions help;
    // --help succeeds without any input.
    EXPECT_TRUE(symscan::ParseArguments({"--help"}, &help, &error));  // no image needed
    EXPECT_TRUE(help.help);
}

}  // namespace
