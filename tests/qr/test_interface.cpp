// The exported interface: handles, options, image information, result
// records and what a decode does to the caller's image.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>

#include "qr/decoder.h"
#include "qr/qr_api.h"
#include "qr/test_encoder.h"
#include "support/random.h"

// Used only in ResultIndexRulesAndTheIdentifier, which expects it to return 1 for the first result
// there.
extern "C" int QrResultVersionAtOffset(const QrResult* result);

namespace {

using qrtest::Decoded;
using qrtest::DecodeImage;
using qrtest::QrSymbol;
using qrtest::Units;

// The first three fields are 1 and the rest are zero, in the order Create_QR_OptionsP takes them.
constexpr QrOptions kPlain{1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

// The background is dark (30) for an inverted symbol so its light modules sit on a dark ground,
// and light (200) otherwise.
symtest::Scene Scene(const symtest::EncodedSymbol& symbol, double module = 4.0, double angle = 0.0,
                     bool mirrored = false, bool inverted = false) {
    symtest::Placement at;
    at.moduleSize = module;
    at.angleDegrees = angle;
    at.mirrored = mirrored;
    at.inverted = inverted;
    return symtest::Render(symbol, at, {.backgroundLevel = inverted ? 30 : 200, .blurSigma = 0.4, .noiseSigma = 2.0});
}

bool SameOptions(const QrOptions& a, const QrOptions& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(QrInterface, OptionsAreSanitised) {
    struct Case {
        QrOptions in, out;
    };
    // Worked cases: a maximum of 0 becomes 1 and 11 becomes 10; polarity 7 falls back to 1 and
    // mirror 0 to 3; both reserved fields become 0; a time limit of -1 and out-of-range
    // preprocess, kind and geometry values become 0, while 50, 2, 1 and 1 are kept.
    const Case cases[] = {
        {{0, 7, 0, 5, -3, 9, -1, 5, 3, 4}, {1, 1, 3, 0, 65535, 0, 0, 0, 0, 0}},
        {{11, 2, 2, 1, 1, 1, 50, 2, 1, 1}, {10, 2, 2, 0, 0, 0, 50, 2, 1, 1}},
        {{5, 3, 1, 0, 0, 0, 0, -1, -1, -1}, {5, 3, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    QrDecoder* decoder = Connect_QR_Decoder(10, 10);
    for (const Case& c : cases) {
        const QrOptions& i = c.in;
        QrOptionSet* byRecord = Create_QR_Options(decoder, &i);
        // Both creation paths must sanitise to the same record.
        QrOptionSet* byValues = Create_QR_OptionsP(decoder, i.maxSymbols, i.polarity, i.mirror, i.reserved3, i.qualityGrading,
                                                   i.reserved5, i.timeLimitMs, i.preprocess, i.symbolKinds, i.relaxedGeometry);
        EXPECT_TRUE(SameOptions(byRecord->options, c.out));
        EXPECT_TRUE(SameOptions(byValues->options, c.out));
        // The result store is sized by the sanitised maximum, so a request for 0 leaves room for
        // one record.
        EXPECT_EQ(byRecord->results.size(), static_cast<size_t>(c.out.maxSymbols));
    }
    Disconnect_QR_Decoder(decoder);
}

TEST(QrInterface, NullAndInertHandles) {
    // A null set returns -1, whereas a set that refuses its rows further down returns 0.
    EXPECT_EQ(DecodeQR_Bits(nullptr, 1, 1, nullptr), -1);
    EXPECT_EQ(GetQR_ImageInfo(nullptr), nullptr);
    EXPECT_EQ(GetQR_Info(nullptr, 0), nullptr);
    Delete_QR_Options(nullptr);
    Disconnect_QR_Decoder(nullptr);

    QrDecoder* decoder = Connect_QR_Decoder(16, 16);
    EXPECT_EQ(Create_QR_Options(decoder, nullptr), nullptr);
    // A set without a decoder decodes nothing and is freed by its delete.
    QrOptionSet* inert = Create_QR_Options(nullptr, &kPlain);
    ASSERT_NE(inert, nullptr);
    symtest::Image image(16, 16);
    EXPECT_EQ(DecodeQR_Bits(inert, 16, 16, image.Rows()), 0);
    // Even when nothing is decoded, GetQR_Info returns a record, with length 0.
    EXPECT_EQ(GetQR_Info(inert, 0)->length, 0);
    Delete_QR_Options(inert);
    // Missing rows are refused.
    QrOptionSet* set = Create_QR_Options(decoder, &kPlain);
    EXPECT_EQ(DecodeQR_Bits(set, 16, 16, nullptr), 0);
    std::vector<unsigned char*> rows(image.Rows(), image.Rows() + 16);
    rows[7] = nullptr;
    EXPECT_EQ(DecodeQR_Bits(set, 16, 16, rows.data()), 0);
    Disconnect_QR_Decoder(decoder);
}

TEST(QrInterface, ContextSizes) {
    // Oversized contexts are refused, whether the first argument is INT_MAX or the second is (1 <<
    // 20) + 1 = 1048577.
    EXPECT_EQ(Connect_QR_Decoder(INT_MAX, 10), nullptr);
    EXPECT_EQ(Connect_QR_Decoder(10, (1 << 20) + 1), nullptr);
    // Negative maxima count as 0: every image is outside the working region.
    qrtest::QrApi empty(-5, -7, kPlain);
    symtest::Scene scene = Scene(QrSymbol("NEGATIVE"));
    const Decoded d = empty.Decode(scene.image);
    // The call itself still returns 1, with no record and status QR_NOT_LOCATED.
    EXPECT_EQ(d.returned, 1);
    EXPECT_EQ(d.info.count, 0);
    EXPECT_EQ(d.info.status, QR_NOT_LOCATED);
}

TEST(QrInterface, NothingFound) {
    symtest::Image blank(120, 90, 200);
    const Decoded d = DecodeImage(blank);
    EXPECT_EQ(d.returned, 1);
    EXPECT_EQ(d.info.count, 0);
    EXPECT_EQ(d.info.status, QR_NOT_LOCATED);
    EXPECT_EQ(d.info.reserved[0], 0);
}

TEST(QrInterface, PolarityPassesAndTheCallersImage) {
    const symtest::EncodedSymbol symbol = QrSymbol("POLARITY");
    symtest::Scene normal = Scene(symbol);
    const symtest::Image original = normal.image;
    // Found in pass 1: the image is left as it was.
    Decoded d = DecodeImage(normal.image, {1, 3, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.info.status, QR_DECODED);
    EXPECT_EQ(d.results[0].polarity, 1);
    {
        symtest::Image image = original;
        qrtest::QrApi api(image.Height(), image.Width(), {1, 3, 1, 0, 0, 0, 0, 0, 0, 0});
        api.Decode(image);
        EXPECT_EQ(image.Pixels(), original.Pixels());
    }
    // Polarity 2 reads the inverted image only, and leaves it inverted.
    {
        symtest::Image image = original;
        // The normal symbol is not found in this pass, and the caller's buffer keeps the inverted
        // values, each v replaced by 255 - v.
        qrtest::QrApi api(image.Height(), image.Width(), {1, 2, 1, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(api.Decode(image).info.count, 0);
        for (size_t i = 0; i < image.Pixels().size(); ++i) ASSERT_EQ(image.Pixels()[i], 255 - original.Pixels()[i]);
    }
    // Light modules on a dark ground: pass 2.
    symtest::Scene inverted = Scene(symbol, 4.0, 20.0, false, true);
    for (int polarity : {2, 3}) {
        d = DecodeImage(inverted.image, {1, polarity, 1, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_EQ(d.info.status, QR_DECODED) << polarity;
        EXPECT_EQ(d.results[0].polarity, 2);
        EXPECT_EQ(d.texts[0], Units("POLARITY"));
    }
    EXPECT_NE(DecodeImage(inverted.image, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0}).info.status, QR_DECODED);
}

TEST(QrInterface, MirrorStates) {
    const symtest::EncodedSymbol symbol = QrSymbol("MIRROR 123");
    const symtest::Scene mirrored = Scene(symbol, 4.0, 30.0, true);
    const symtest::Scene normal = Scene(symbol, 4.0, 30.0, false);
    struct Case {
        const symtest::Scene* scene;
        int mirror;
        bool decoded;
    };
    // Mirror 1 reads only unmirrored symbols, 2 only mirrored ones and 3 both; the result's
    // mirrored flag follows the scene.
    const Case cases[] = {{&mirrored, 1, false}, {&mirrored, 2, true}, {&mirrored, 3, true},
                          {&normal, 1, true},    {&normal, 2, false},  {&normal, 3, true}};
    for (const Case& c : cases) {
        const Decoded d = DecodeImage(c.scene->image, {1, 1, c.mirror, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(d.info.status == QR_DECODED, c.decoded) << c.mirror;
        if (d.info.status != QR_DECODED) continue;
        EXPECT_EQ(d.texts[0], Units("MIRROR 123"));
        EXPECT_EQ(d.results[0].mirrored, c.scene == &mirrored ? 1 : 0);
    }
}

TEST(QrInterface, ImagesBeyondTheMaxima) {
    const symtest::EncodedSymbol symbol = QrSymbol("MAXIMA");
    symtest::Scene scene = Scene(symbol);
    const int rows = scene.image.Height(), columns = scene.image.Width();
    {
        // Wider than the context: no line is scanned.
        qrtest::QrApi api(rows, columns - 1, kPlain);
        const Decoded d = api.Decode(scene.image);
        EXPECT_EQ(d.info.count, 0);
        EXPECT_EQ(d.info.status, QR_NOT_LOCATED);
    }
    // Taller than the context: only the top rows are searched.
    symtest::Image tall(columns, 3 * rows, 200);
    for (int y = 0; y < rows; ++y) std::copy_n(scene.image.Row(y), columns, tall.Row(y));
    qrtest::QrApi top(rows + 4, columns, kPlain);
    EXPECT_EQ(top.Decode(tall).info.status, QR_DECODED);
    symtest::Image low(columns, 3 * rows, 200);
    for (int y = 0; y < rows; ++y) std::copy_n(scene.image.Row(y), columns, low.Row(2 * rows + y));
    EXPECT_EQ(top.Decode(low).info.count, 0);
}

TEST(QrInterface, CorrectionFailureLeavesAFailureRecord) {
    symtest::EncodedSymbol symbol = QrSymbol("CORRECTION FAILS", 3, 1);
    // Flip most data modules (rows and columns 9 .. 20 avoid the fixed
    // patterns and format areas of version 3).
    for (int row = 9; row <= 20; ++row) {
        for (int column = 9; column <= 20; ++column) {
            // Each row of 12 consecutive columns has 4 sums divisible by 3, so 96 of the 144
            // modules are flipped.
            if ((row + column) % 3 != 0) symbol.matrix.Toggle(row, column);
        }
    }
    const symtest::Scene scene = Scene(symbol, 5.0);
    const Decoded d = DecodeImage(scene.image, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.info.count, 1);
    // A located symbol whose correction fails still yields a record: version 3 of size 29, level
    // L, no text, and correctedCount -13 as in the error-correction test.
    EXPECT_EQ(d.info.status, QR_CORRECTION_FAILED);
    const QrResult& r = d.results[0];
    EXPECT_EQ(r.correctedCount, -13);
    EXPECT_EQ(r.version, 3);
    EXPECT_EQ(r.size, 29);
    EXPECT_EQ(r.ecLevel, 'L');
    EXPECT_EQ(r.length, 0);
    // Top-left corner of the grid as (row, column).
    const symtest::Point topLeft = scene.symbols[0].corners[0];
    // Entry 2 is matched with y and entry 3 with x, within 2 pixels.
    EXPECT_NEAR(r.corners[2], topLeft.y, 2.0);
    EXPECT_NEAR(r.corners[3], topLeft.x, 2.0);
}

TEST(QrInterface, ResultIndexRulesAndTheIdentifier) {
    symtest::Scene scene = Scene(QrSymbol("INDEX"));
    // These options are expected to store the ]Q1 identifier just ahead of the text.
    qrtest::QrApi api(scene.image.Height(), scene.image.Width(), qrtest::kDemonstrationOptions);
    ASSERT_EQ(api.Decode(scene.image).info.count, 1);
    const QrResult first = *GetQR_Info(api.set(), 0);
    ASSERT_EQ(first.length, 5);
    // The identifier takes the three units before text, and the text ends with a 0 at
    // text[length], so the range from text - 3 spans eight units here.
    EXPECT_EQ(std::u16string(first.text - 3, first.text + 5), u"]Q1INDEX");
    EXPECT_EQ(first.text[5], 0);
    EXPECT_EQ(QrResultVersionAtOffset(&first), 1);
    // With one result stored, 1, -1 and 7 are all out of range; each gives an empty record whose
    // version matches the first result.
    for (int index : {1, -1, 7}) {
        const QrResult* none = GetQR_Info(api.set(), index);
        EXPECT_EQ(none->length, 0);
        EXPECT_EQ(none->text[0], 0);
        EXPECT_EQ(none->version, first.version);
    }
    // The stored result is unchanged.
    EXPECT_EQ(GetQR_Info(api.set(), 0)->length, 5);
}

TEST(QrInterface, SymbolWithoutDataHasAnEmptyText) {
    // Version 1, level 1, mask 3, with 16 data words from an empty bit stream, so the symbol
    // carries no data.
    const qrtest::Matrix m = qrtest::BuildQrSymbol(1, 1, 3, qrtest::BitStream().Words(16));
    symtest::EncodedSymbol symbol;
    symbol.matrix = symtest::ModuleMatrix(m.size, m.size);
    for (int row = 0; row < m.size; ++row) {
        for (int column = 0; column < m.size; ++column) symbol.matrix.SetDark(row, column, m.at(row, column));
    }
    symtest::Scene scene = Scene(symbol);
    qrtest::QrApi api(scene.image.Height(), scene.image.Width(), kPlain);
    const Decoded d = api.Decode(scene.image);
    ASSERT_EQ(d.info.status, QR_DECODED);
    EXPECT_EQ(d.results[0].length, 0);
    // The identifier still precedes an empty, 0-terminated text.
    EXPECT_EQ(std::u16string(d.results[0].text - 3, d.results[0].text), u"]Q1");
    EXPECT_EQ(d.results[0].text[0], 0);
}

TEST(QrInterface, ManyOptionSetsAndDeleteBeforeDisconnect) {
    QrDecoder* decoder = Connect_QR_Decoder(64, 64);
    std::vector<QrOptionSet*> sets;
    // Creates 40 sets with maxima 1 to 10 and preprocess values 0 to 2; deleting the even-indexed
    // sets leaves 20, and the registry keeps creation order, so sets[1] comes first.
    for (int i = 0; i < 40; ++i) sets.push_back(Create_QR_OptionsP(decoder, 1 + i % 10, 1, 1, 0, 0, 0, 0, i % 3, 0, 0));
    for (size_t i = 0; i < sets.size(); i += 2) Delete_QR_Options(sets[i]);
    EXPECT_EQ(decoder->registry.size(), 20u);
    EXPECT_EQ(decoder->registry.front(), sets[1]);
    symtest::Image image(64, 64, 128);
    EXPECT_EQ(DecodeQR_Bits(sets[3], 64, 64, image.Rows()), 1);
    Disconnect_QR_Decoder(decoder);
}

TEST(QrInterface, TextPoolRoomIsCheckedBeforeStoring) {
    // Four symbols of 2900 bytes: the fourth text no longer fits the pool.
    std::vector<symtest::SymbolInScene> symbols;
    for (int i = 0; i < 4; ++i) {
        std::string data(2900, static_cast<char>('A' + i));
        // Places the symbols in a 2 by 2 grid with centres at 290 and 870 pixels; a version 40
        // symbol is 177 modules, 531 pixels at 3 pixels each, which fits its 580-pixel cell.
        symtest::Placement at{.moduleSize = 3.0, .centerX = 290.0 + 580.0 * (i % 2), .centerY = 290.0 + 580.0 * (i / 2)};
        symbols.push_back({QrSymbol(data, 40, 1), at});
    }
    symtest::Scene scene = symtest::Render(symbols, {.width = 1160, .height = 1160, .noiseSigma = 1.0});
    // Ten symbols are allowed, yet only three are reported, each with its full 2900 units.
    const Decoded d = DecodeImage(scene.image, {10, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(d.info.status, QR_DECODED);
    EXPECT_EQ(d.info.count, 3);
    for (const std::u16string& text : d.texts) EXPECT_EQ(text.size(), 2900u);
}

// Contexts share no working store: decodes on different contexts may run at
// the same time.
TEST(QrInterface, ContextsDecodeConcurrently) {
    const symtest::Scene first = Scene(QrSymbol("THREAD ONE", 5), 4.0, 15.0);
    const symtest::Scene second = Scene(QrSymbol("THREAD TWO", 7), 4.0, 200.0);
    std::u16string texts[2];
    // Each round decodes afresh and overwrites the text, so the checks see only the last round; an
    // empty string marks a round without exactly one result.
    auto run = [](const symtest::Image& image, std::u16string& text) {
        for (int round = 0; round < 3; ++round) {
            const Decoded d = DecodeImage(image, qrtest::kDemonstrationOptions);
            text = d.info.count == 1 ? d.texts[0] : u"";
        }
    };
    // std::thread copies its arguments, so std::cref and std::ref are needed for the lambda to
    // receive references and write into texts.
    std::thread a(run, std::cref(first.image), std::ref(texts[0]));
    std::thread b(run, std::cref(second.image), std::ref(texts[1]));
    a.join();
    b.join();
    EXPECT_EQ(texts[0], u"THREAD ONE");
    EXPECT_EQ(texts[1], u"THREAD TWO");
}

TEST(QrInterface, GarbageAndClutterGiveNothing) {
    // Three inputs without a symbol: seeded random noise, a checkerboard of 3 by 7 pixel cells at
    // levels 230 and 20, and a cluttered render that contains no symbols.
    symtest::Random random(99);
    symtest::Image noise(200, 150);
    for (int y = 0; y < noise.Height(); ++y) {
        for (int x = 0; x < noise.Width(); ++x) noise.At(x, y) = static_cast<unsigned char>(random.Int(0, 255));
    }
    symtest::Image stripes(200, 150);
    for (int y = 0; y < stripes.Height(); ++y) {
        for (int x = 0; x < stripes.Width(); ++x) stripes.At(x, y) = (x / 3 + y / 7) % 2 ? 230 : 20;
    }
    const symtest::Scene clutter = symtest::Render(std::vector<symtest::SymbolInScene>{},
                                                   {.width = 320, .height = 240, .clutter = 1.0, .noiseSigma = 4.0, .seed = 5});
    for (const symtest::Image& image : {noise, stripes, clutter.image}) {
        const Decoded d = DecodeImage(image);
        EXPECT_EQ(d.returned, 1);
        EXPECT_NE(d.info.status, QR_DECODED);
        EXPECT_LE(d.info.count, 1);
        for (const std::u16string& text : d.texts) EXPECT_TRUE(text.empty());
    }
}

}  // namespace
