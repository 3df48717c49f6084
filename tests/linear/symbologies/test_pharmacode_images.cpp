// Pharmacode rendered with libzint and decoded through the linear family's C
// interface: the reading direction follows the Pharmacode option, not the
// symbol.
#include <gtest/gtest.h>
#include <zint.h>

#include <cmath>

#include "linear/symbologies/render_decode.h"
#include "support/random.h"

namespace {

// Bar classes (1 narrow, 2 wide) of a value, first bar first.
std::vector<int> BarsOf(long value) {
    std::vector<int> bars;
    while (value > 0) {
        const int bar = value % 2 == 0 ? 2 : 1;
        bars.insert(bars.begin(), bar);
        value = (value - bar) / 2;
    }
    return bars;
}

// The value read from the symbol's last bar toward its first.
long FromOtherEnd(long value) {
    long result = 0;
    const auto bars = BarsOf(value);
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) result = 2 * result + *it;
    return result;
}

// The text option `option` gives for a symbol drawn at `angle` (clockwise,
// a quarter turn at most 15 degrees away): the symbol's first bar lies at
// the smaller x (0 degrees), smaller y (90), larger x (180) or larger y (270).
std::string ExpectedText(long value, int angle, int option) {
    const int quarter = ((angle + 45) / 90) % 4;
    // The end each option reads from: 0 smaller x, 1 smaller y, 2 larger x, 3 larger y.
    const int from = option >= 4 ? option - 4 : option;
    const bool natural = from == quarter;
    const long first = natural ? value : FromOtherEnd(value);
    if (option < 4) return std::to_string(first);
    return std::to_string(first) + " " + std::to_string(natural ? FromOtherEnd(value) : value);
}

struct PharmacodeCase {
    long value;
    int angle;
    int option;
};

class PharmacodeImages : public testing::TestWithParam<PharmacodeCase> {};

TEST_P(PharmacodeImages, ReadsInTheOptionsDirection) {
    const PharmacodeCase& c = GetParam();
    lineartest::RenderedCase render{
        .spec = {.symbology = BARCODE_PHARMA, .data = std::to_string(c.value), .height = 16.0f},
        .placement = {.moduleSize = 3.0, .quietZone = 8.0, .centerX = 260.0, .centerY = 200.0,
                      .angleDegrees = static_cast<double>(c.angle)},
        .options = [&c](LinearOptions& o) {
            o.symbology = LINEAR_PHARMACODE;
            o.pharmacodeOption = c.option;
        }};
    const auto reads = lineartest::RenderAndDecode(render);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, "]X0");
    EXPECT_EQ(reads[0].symbology, LINEAR_PHARMACODE);
    EXPECT_EQ(reads[0].text, ExpectedText(c.value, c.angle, c.option));
}

// Every option on each quarter turn (options that read along the other axis
// than the bars' are left out), with values of nine bars to sixteen.
std::vector<PharmacodeCase> Cases() {
    std::vector<PharmacodeCase> cases;
    const long values[] = {777, 1234, 5000, 65535, 100000, 131070};
    const int angles[] = {0, 90, 180, 270, 10, 350, 100, 260};
    int v = 0;
    for (const int angle : angles)
        for (int option = 0; option <= 5; ++option) {
            const int quarter = ((angle + 45) / 90) % 4;
            const int axis = (option >= 4 ? option - 4 : option) % 2;  // 0 x, 1 y
            if (axis != quarter % 2) continue;
            cases.push_back({values[v++ % 6], angle, option});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PharmacodeImages, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PharmacodeCase>& info) {
                             return "Value" + std::to_string(info.param.value) + "Angle" +
                                    std::to_string(info.param.angle) + "Option" + std::to_string(info.param.option);
                         });

// Three bars, the fewest a Pharmacode segment may have. A symbol of wide
// bars needs a quiet zone of six spaces to stand apart.
TEST(PharmacodeImages, ThreeBars) {
    for (const char* value : {"7", "9", "14"}) {
        lineartest::RenderedCase render{
            .spec = {.symbology = BARCODE_PHARMA, .data = value, .height = 16.0f},
            .placement = {.moduleSize = 3.0, .quietZone = 14.0, .centerX = 200.0, .centerY = 200.0},
            .options = [](LinearOptions& o) { o.symbology = LINEAR_PHARMACODE; }};
        const auto reads = lineartest::RenderAndDecode(render);
        ASSERT_EQ(reads.size(), 1u) << value;
        EXPECT_EQ(reads[0].text, value);
    }
}

// Two bars (values 3 to 6) make a segment too short to be taken for a symbol.
TEST(PharmacodeImages, TwoBarsAreNotRead) {
    lineartest::RenderedCase render{
        .spec = {.symbology = BARCODE_PHARMA, .data = "3", .height = 16.0f},
        .placement = {.moduleSize = 3.0, .quietZone = 8.0},
        .options = [](LinearOptions& o) { o.symbology = LINEAR_PHARMACODE; }};
    EXPECT_TRUE(lineartest::RenderAndDecode(render).empty());
}

// Scenes without a symbol (paper under uneven light, blur and noise) give no
// Pharmacode. (Text-like strokes of even spacing are read as the Pharmacode
// they look like: the symbol has no start, stop or check pattern.)
TEST(PharmacodeImages, NoResultWithoutSymbol) {
    lineartest::Decoder decoder;
    LinearOptionSet* set = decoder.Options([](LinearOptions& o) { o.symbology = LINEAR_PHARMACODE; });
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        symtest::Effects fx{.width = 640, .height = 480, .backgroundLevel = 60 + 30 * static_cast<int>(seed),
                            .illuminationGradient = 0.1 * seed, .gradientAngleDegrees = 50.0 * seed,
                            .vignette = 0.3, .blurSigma = 0.3 * seed, .noiseSigma = 2.0 * seed, .seed = seed};
        // A scene needs a symbol to render; one far outside the image stays invisible.
        symtest::Scene scene = symtest::Render(symtest::Encode({.symbology = BARCODE_CODE128, .data = "x"}),
                                               {.centerX = 5000.0, .centerY = 5000.0}, fx);
        const auto reads = decoder.Decode(scene.image, set);
        EXPECT_TRUE(reads.empty()) << "seed " << seed << ": " << (reads.empty() ? "" : reads[0].text);
        EXPECT_EQ(GetL_ImageInfo(set)->count, 0);
    }
}

}  // namespace
