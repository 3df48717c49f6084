// Code 39, Codabar, Interleaved 2 of 5 and Code 93 rendered with libzint and
// decoded through the linear family's C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/symbologies/render_decode.h"

namespace {

using lineartest::RenderedCase;

struct ImageCase {
    const char* name;
    RenderedCase render;
    const char* identifier;
    std::string text;
};

symtest::Placement At(double angle, double module = 2.5) {
    return {.moduleSize = module, .quietZone = 10.0, .angleDegrees = angle};
}

class TwoWidthImages : public testing::TestWithParam<ImageCase> {};

TEST_P(TwoWidthImages, Decodes) {
    const ImageCase& c = GetParam();
    const auto reads = lineartest::RenderAndDecode(c.render);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, c.identifier);
    EXPECT_EQ(reads[0].text, c.text);
    EXPECT_EQ(reads[0].status, 0);
}

auto Option(int LinearOptions::*field, int value) {
    return [field, value](LinearOptions& o) { o.*field = value; };
}

// Codabar data built to the Luhn rule over the digits between start and stop.
const std::string kLuhnCodabar = "B79927398713C";

INSTANTIATE_TEST_SUITE_P(
    Table, TwoWidthImages,
    testing::Values(
        ImageCase{"Code39", {{BARCODE_CODE39, "CODE39"}, At(0)}, "]A0", "CODE39"},
        ImageCase{"Code39WithCheck", {{BARCODE_CODE39, "ABC-123", -1, 1}, At(30), {}, Option(&LinearOptions::code39CheckChar, 1)},
                  "]A0", "ABC-123W"},
        ImageCase{"Code39FullAscii", {{BARCODE_EXCODE39, "Hello, World!"}, At(200), {}, Option(&LinearOptions::code39FullAscii, 1)},
                  "]A0", "Hello, World!"},
        ImageCase{"CodabarA", {{BARCODE_CODABAR, "A40156B"}, At(0)}, "]F0", "A40156B"},
        ImageCase{"CodabarB", {{BARCODE_CODABAR, "B1234C"}, At(90)}, "]F0", "B1234C"},
        ImageCase{"CodabarC", {{BARCODE_CODABAR, "C-$:/.+D"}, At(250)}, "]F0", "C-$:/.+D"},
        ImageCase{"CodabarD", {{BARCODE_CODABAR, "D31117013206375A"}, At(180)}, "]F0", "D31117013206375A"},
        ImageCase{"CodabarChecked", {{BARCODE_CODABAR, kLuhnCodabar}, At(320), {}, Option(&LinearOptions::codabarCheckChar, 1)},
                  "]F0", kLuhnCodabar},
        ImageCase{"Interleaved", {{BARCODE_C25INTER, "12345670"}, At(10)}, "]I0", "12345670"},
        ImageCase{"InterleavedChecked", {{BARCODE_C25INTER, "12345670"}, At(190), {}, Option(&LinearOptions::i25CheckDigit, 1)},
                  "]I0", "12345670"},
        // ITF-14 drawn from its module matrix (no bearer box).
        ImageCase{"Itf14", {{BARCODE_ITF14, "0001234567890"}, At(270)}, "]I1", "00012345678905"},
        ImageCase{"Code93", {{BARCODE_CODE93, "CODE 93"}, At(45)}, "]X0", "CODE 93"},
        ImageCase{"Code93LowerCaseAndControls",
                  {{.symbology = BARCODE_CODE93, .data = "Code\\t93\\r\\n", .inputMode = ESCAPE_MODE}, At(160)},
                  "]X0", "Code\t93\r\n"}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// Interleaved 2 of 5 symbols turned so that their edges cut the bars
// obliquely: a line near a corner meets a run of bars that reads as a
// shorter symbol ("25", "4733", "25"), with light label on both sides. Only
// the whole symbol is reported, if it is read at all. In the first scene the
// part's outline narrows to a point; in the second the slot lines beside the
// part all end where its line leaves the bars; in the third, a tilted and
// strongly blurred symbol among clutter that is not read as a whole, the
// line crosses the bars obliquely and leaves through their ends, so that one
// side of its outline along the scan is far shorter than the other.
TEST(TwoWidthImages, PartOfATiltedInterleavedSymbolIsNotASymbol) {
    struct Case {
        symtest::SymbolSpec spec;
        symtest::Placement at;
        symtest::Effects fx;
        const char* text;
        bool read = true;  // the whole symbol is read
    };
    const Case cases[] = {
        {{BARCODE_ITF14, "3840594246662"},
         {.moduleSize = 4.1435870165005326, .quietZone = 10.0, .centerX = 997.19988261137144,
          .centerY = 564.02676999801781, .angleDegrees = 289.45413934998214, .inkSpread = 0.073317358316853654,
          .darkLevel = 50, .lightLevel = 200},
         {.width = 1280, .height = 960, .backgroundLevel = 218, .illuminationGradient = 0.19791813008487225,
          .gradientAngleDegrees = 190.99607870914042, .vignette = 0.097739424766041347,
          .blurSigma = 0.76844074456441169, .noiseSigma = 5.2020061956718564, .seed = 1934456634},
         "38405942466625"},
        {{BARCODE_C25INTER, "473319"},
         {.moduleSize = 3.1431168398121372, .quietZone = 10.0, .centerX = 311.65274463019375,
          .centerY = 435.61202523374686, .angleDegrees = 281.70836512930691, .inkSpread = -0.061880694888532164,
          .darkLevel = 27, .lightLevel = 198},
         {.width = 1280, .height = 960, .backgroundLevel = 208, .illuminationGradient = 0.085205857641994953,
          .gradientAngleDegrees = 25.311529627069831, .vignette = 0.091394886421039712,
          .blurSigma = 0.60499979612282462, .noiseSigma = 4.3098229495808482, .seed = 382528535},
         "473319"},
        {{BARCODE_C25INTER, "61405703503625"},
         {.moduleSize = 4.5762115032412112, .quietZone = 10.0, .centerX = 452.10672468726796,
          .centerY = 468.73007298873318, .angleDegrees = 273.50570878945291,
          .cornerShift = {{{19.235121684783337, 0.94207700339859457},
                           {-4.7384186023584931, 6.3703449575357922},
                           {-29.086573621093962, 25.214041383432459},
                           {6.9209365354208785, 0.36957247654822822}}},
          .inkSpread = -0.025230171438306581, .darkLevel = 98, .lightLevel = 190},
         {.width = 1280, .height = 960, .backgroundLevel = 152, .clutter = 0.60653597642667589,
          .illuminationGradient = 0.28935839859768747, .gradientAngleDegrees = 0.76285729184746742,
          .vignette = 0.25957949592266233, .blurSigma = 1.6135457092825636, .noiseSigma = 9.157393763307482,
          .seed = 1268732427},
         "61405703503625", false},
    };
    lineartest::Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) {
        o.symbology = LINEAR_INTERLEAVED_2_OF_5;
        o.maxResults = 5;
    });
    for (const Case& c : cases) {
        symtest::Scene scene = symtest::Render(symtest::Encode(c.spec), c.at, c.fx);
        const auto reads = decoder.Decode(scene.image, set);
        ASSERT_EQ(reads.size(), c.read ? 1u : 0u) << c.text;
        if (c.read) {
            EXPECT_EQ(reads[0].text, c.text);
        }
    }
}

}  // namespace
