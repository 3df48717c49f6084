// The C interface's rules: handles, options, image information, result
// views, image filter, time limit and bad input.
#include <gtest/gtest.h>
#include <zint.h>

#include <climits>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "pdf417/pdf417_decoder.h"
#include "pdf417/raster.h"
#include "support/renderer.h"

namespace {

using pdf417test::Decoder;

// Encodes the data as PDF417 with fixed options and renders it at the given module size and angle;
// only the image is kept.
symtest::Image Rendered(const std::string& data, double moduleSize = 3, double angle = 0) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = data;
    spec.option1 = 2;
    spec.option2 = 3;
    symtest::Placement at;
    at.moduleSize = moduleSize;
    at.angleDegrees = angle;
    return symtest::Render(symtest::Encode(spec), at).image;
}

TEST(Interface, HandleWithoutTheMagicIsRefused) {
    // A zero-padded buffer cast to a set stands for a handle that was never created, and each
    // entry point must refuse it and null alike. Decode gives −99, lookups give null, and delete
    // and disconnect leave the caller's variable as it was.
    alignas(8) unsigned char fake[256] = {'4', '1', '7', 'X'};
    auto* set = reinterpret_cast<Pdf417OptionSet*>(fake);
    symtest::Image image(60, 60, 255);
    EXPECT_EQ(DecodePDF417_Bits(set, 60, 60, image.Rows()), -99);
    EXPECT_EQ(DecodePDF417_Bits(nullptr, 60, 60, image.Rows()), -99);
    EXPECT_EQ(GetPDF417_ImageInfo(set), nullptr);
    EXPECT_EQ(GetPDF417_Info(set, 0), nullptr);
    EXPECT_EQ(GetPDF417_Info(nullptr, 0), nullptr);
    EXPECT_EQ(Create_PDF417_Options(set, nullptr), nullptr);
    Pdf417OptionSet* variable = set;
    Delete_PDF417_Options(&variable);
    Disconnect_PDF417_Decoder(&variable);
    EXPECT_EQ(variable, set);  // untouched
    Delete_PDF417_Options(nullptr);
    Disconnect_PDF417_Decoder(nullptr);
}

TEST(Interface, BeforeTheFirstDecode) {
    Decoder decoder;
    const Pdf417ImageInfo* info = decoder.Info();
    // Before any decode the information reads as an empty success, yet Result(0) already gives a
    // failure view rather than null, so index 0 is readable from the start.
    EXPECT_EQ(info->count, 0);
    EXPECT_EQ(info->code, 0);
    EXPECT_STREQ(info->message, "OK");
    EXPECT_STREQ(info->stopText, "ALL_INSPECTED");
    const Pdf417ResultView* failure = decoder.Result(0);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code, -1);
    EXPECT_STREQ(failure->message, "BarCode not found");
    EXPECT_EQ(failure->text, nullptr);
    EXPECT_EQ(failure->located, 0);
    EXPECT_EQ(failure->quality.overallGrade, -1);
}

TEST(Interface, ResultIndexRulesAndTheFailureView) {
    symtest::Image image = Rendered("Index rules");
    // The first field is maxResults, here 2.
    const Pdf417Options options = {2, 2, 0, 2, 0, 0, 2};
    Decoder decoder(image.Height(), image.Width(), &options);
    ASSERT_EQ(decoder.Decode(image), 1);
    // After a decode the stop text is this string, not the ALL_INSPECTED shown before the first
    // decode.
    EXPECT_STREQ(decoder.Info()->stopText, "All Iinspected");
    // A negative index falls back to the first result.
    EXPECT_EQ(decoder.Result(-5), decoder.Result(0));
    EXPECT_EQ(decoder.Result(-5)->code, 0);
    EXPECT_EQ(decoder.Result(1), nullptr);  // below maxResults, not below the count
    EXPECT_EQ(decoder.Result(7), nullptr);

    symtest::Image blank(400, 200, 255);
    // Decoding a blank image replaces the earlier success, so index 0 now shows the failure view.
    EXPECT_EQ(decoder.Decode(blank), 0);
    const Pdf417ResultView* failure = decoder.Result(-5);
    EXPECT_EQ(failure->code, -1);
    EXPECT_STREQ(failure->message, "BarCode not found");
    EXPECT_EQ(failure->text, nullptr);
    EXPECT_EQ(decoder.Info()->code, -1);
    EXPECT_STREQ(decoder.Info()->message, "BarCode not found");
}

// Rows < 6 or columns < 53 end the decode before any search, and the
// result reported is the fresh failure, not that of an earlier decode.
TEST(Interface, TooSmallImagesFindNothing) {
    symtest::Image image = Rendered("Before a small image");
    Decoder decoder(image.Height(), image.Width());
    ASSERT_EQ(decoder.Decode(image), 1);
    for (const auto& [rows, columns] : {std::pair{5, 200}, std::pair{100, 52}}) {
        EXPECT_EQ(DecodePDF417_Bits(decoder.set(), rows, columns, image.Rows()), 0);
        EXPECT_EQ(decoder.Info()->count, 0);
        EXPECT_EQ(decoder.Info()->code, -1);
        EXPECT_STREQ(decoder.Info()->message, "BarCode not found");
        EXPECT_EQ(decoder.Result(0)->code, -1);
        EXPECT_EQ(decoder.Result(0)->located, 0);
    }
    // Negative sizes, a null row array and an array holding one null row all end with no result.
    EXPECT_EQ(DecodePDF417_Bits(decoder.set(), -3, -3, image.Rows()), 0);
    EXPECT_EQ(DecodePDF417_Bits(decoder.set(), image.Height(), image.Width(), nullptr), 0);
    std::vector<unsigned char*> rows(image.Rows(), image.Rows() + image.Height());
    rows[3] = nullptr;
    EXPECT_EQ(DecodePDF417_Bits(decoder.set(), image.Height(), image.Width(), rows.data()), 0);
    EXPECT_EQ(decoder.Info()->code, -1);
}

TEST(Interface, SecondExportNameDecodesAlike) {
    symtest::Image image = Rendered("Second name");
    Decoder decoder(image.Height(), image.Width());
    // Decode_PDF417_Bits takes the same arguments as DecodePDF417_Bits and must give the same
    // count and text.
    EXPECT_EQ(Decode_PDF417_Bits(decoder.set(), image.Height(), image.Width(), image.Rows()), 1);
    EXPECT_EQ(decoder.Text(), "Second name");
}

TEST(Interface, OptionRecordRules) {
    symtest::Image image = Rendered("Options");
    Decoder decoder(image.Height(), image.Width());
    // maxResults 0 (and negative) behaves as 1; mode 99 is mode 2; odd modes and
    // line steps fall back to presets.
    for (const Pdf417Options options : {Pdf417Options{0, 99, 0, 2, 0, 0, 0}, Pdf417Options{-4, 7, 0, 5, 3, 0, -1},
                                        Pdf417Options{1, -2, 1, 1, 0, 0, 3}}) {
        // Each set is made from the decoder's handle and must still decode the upright symbol
        // despite its odd fields. Deleting it clears the caller's variable.
        Pdf417OptionSet* set = Create_PDF417_Options(decoder.handle(), &options);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(DecodePDF417_Bits(set, image.Height(), image.Width(), image.Rows()), 1);
        EXPECT_EQ(GetPDF417_Info(set, 0)->code, 0);
        Delete_PDF417_Options(&set);
        EXPECT_EQ(set, nullptr);
    }
    // Only forward rows: a symbol read from the right only is not found.
    const Pdf417Options forwardOnly = {1, 0, 0, 0, 0, 0, 2};
    Pdf417OptionSet* set = Create_PDF417_Options(decoder.handle(), &forwardOnly);
    // Turned 180 degrees, every row runs right to left, so the forward-only set finds nothing
    // while the upright image still decodes.
    symtest::Image upsideDown = Rendered("Options", 3, 180);
    EXPECT_EQ(DecodePDF417_Bits(set, upsideDown.Height(), upsideDown.Width(), upsideDown.Rows()), 0);
    EXPECT_EQ(DecodePDF417_Bits(set, image.Height(), image.Width(), image.Rows()), 1);
    Delete_PDF417_Options(&set);
}

TEST(Interface, DeleteAndDisconnectClearTheCallersVariable) {
    Pdf417OptionSet* handle = Connect_PDF417_Decoder(100, 100);
    ASSERT_NE(handle, nullptr);
    Pdf417OptionSet* created = Create_PDF417_Options(handle, nullptr);
    // Both sets depend on the connected handle; other outlives it.
    Pdf417OptionSet* other = Create_PDF417_Options(handle, nullptr);
    Delete_PDF417_Options(&created);
    EXPECT_EQ(created, nullptr);
    Delete_PDF417_Options(&created);  // nothing left to do
    Disconnect_PDF417_Decoder(&handle);
    EXPECT_EQ(handle, nullptr);
    // A set of a disconnected state is refused, not a dangling reference.
    symtest::Image image(100, 100, 255);
    // After disconnect, every call through other fails as for an unknown handle, yet deleting it
    // still clears the variable.
    EXPECT_EQ(DecodePDF417_Bits(other, 100, 100, image.Rows()), -99);
    EXPECT_EQ(GetPDF417_ImageInfo(other), nullptr);
    EXPECT_EQ(GetPDF417_Info(other, 0), nullptr);
    EXPECT_EQ(Create_PDF417_Options(other, nullptr), nullptr);
    Delete_PDF417_Options(&other);
    EXPECT_EQ(other, nullptr);
}

TEST(Interface, ResultListLargerThanMemoryIsRefused) {
    symtest::Image image = Rendered("Too many results");
    // A result list of INT_MAX entries cannot be had, so the decode finds nothing and reports code
    // −99 with the memory message.
    const Pdf417Options options = {INT_MAX, 0, 0, 2, 0, 0, 2};
    Decoder decoder(image.Height(), image.Width(), &options);
    EXPECT_EQ(decoder.Decode(image), 0);
    EXPECT_EQ(decoder.Info()->code, -99);
    EXPECT_STREQ(decoder.Info()->message, "Unsuffice memory");
}

// The filter changes the caller's pixels in place: pixel (r, c - 1) becomes
// the largest (lighten) or smallest (darken) of its 2 x 2 block, rows from
// the top; the last row and column stay.
TEST(Interface, ImageFilterChangesTheCallersPixelsExactly) {
    std::mt19937 rng(5);
    symtest::Image original(80, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) original.At(x, y) = static_cast<unsigned char>(rng() % 256);
    }
    for (const int filter : {-1, 1}) {
        symtest::Image expected = original;
        // Each step writes only a pixel the scan has already passed and reads pixels not yet
        // written. Every output therefore comes from original values, as a filter over the
        // unfiltered image would give.
        for (int y = 0; y + 1 < 30; ++y) {
            for (int x = 1; x < 80; ++x) {
                const int values[4] = {expected.At(x - 1, y), expected.At(x, y), expected.At(x - 1, y + 1),
                                       expected.At(x, y + 1)};
                // Filter −1 keeps the largest of the four values, and filter 1 the smallest.
                expected.At(x - 1, y) = static_cast<unsigned char>(filter < 0 ? *std::max_element(values, values + 4)
                                                                              : *std::min_element(values, values + 4));
            }
        }
        // The fifth field selects the filter; the decode count is not checked, only the pixels.
        const Pdf417Options options = {1, 1, 0, 0, filter, 0, 2};
        Decoder decoder(30, 80, &options);
        symtest::Image image = original;
        decoder.Decode(image);
        EXPECT_EQ(image.Pixels(), expected.Pixels()) << "filter " << filter;
    }
    // A filter value of 2 leaves the image untouched.
    const Pdf417Options none = {1, 1, 0, 0, 2, 0, 2};
    Decoder decoder(30, 80, &none);
    symtest::Image image = original;
    decoder.Decode(image);
    EXPECT_EQ(image.Pixels(), original.Pixels());
}

TEST(Interface, TimeLimitStopsALargeDecode) {
    symtest::Image image(4000, 4000, 200);
    std::mt19937 rng(9);
    // Every third row gets random dark and light pixels, so the search has much to inspect and
    // nothing to find.
    for (int y = 0; y < 4000; y += 3) {
        for (int x = 0; x < 4000; ++x) image.At(x, y) = static_cast<unsigned char>(rng() % 2 ? 20 : 230);
    }
    // With these options the decode must end on the time limit: stop reason 1, stop text Timeout,
    // no symbol.
    const Pdf417Options options = {1, 0, 0, 2, 0, 1, 1};
    Decoder decoder(4000, 4000, &options);
    EXPECT_EQ(decoder.Decode(image), 0);
    EXPECT_EQ(decoder.Info()->count, 0);
    EXPECT_EQ(decoder.Info()->stopReason, 1);
    EXPECT_STREQ(decoder.Info()->stopText, "Timeout");
    EXPECT_EQ(decoder.Info()->code, -1);
}

// Images beyond the decoder's maxima are read up to the maxima.
TEST(Interface, ImageLargerThanTheMaximaIsCropped) {
    symtest::Image image = Rendered("Cropped", 2);
    // Maxima of half the image size read only its top-left part, which at module size 2 does not
    // hold the whole symbol.
    Decoder small(image.Height() / 2, image.Width() / 2);
    EXPECT_EQ(small.Decode(image), 0);
    Decoder large(image.Height(), image.Width());
    EXPECT_EQ(large.Decode(image), 1);
}

// A symbol cut by the image border: every read near or beyond the border
// stays inside the image (the sanitizers watch).
TEST(Interface, SymbolCutByTheImageBorder) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = "Cut by the border of the image";
    spec.option2 = 4;
    const symtest::EncodedSymbol symbol = symtest::Encode(spec);
    for (const double angle : {0.0, 90.0, 180.0, 15.0}) {
        symtest::Placement at;
        at.moduleSize = 3;
        at.angleDegrees = angle;
        // Centred at (40, 30) in a 300 × 200 image at module size 3, the symbol runs past the
        // borders at every angle. Nothing decodes, and reads at and beyond the border are
        // exercised.
        at.centerX = 40;
        at.centerY = 30;
        symtest::Effects fx;
        fx.width = 300;
        fx.height = 200;
        symtest::Scene scene = symtest::Render({{symbol, at}}, fx);
        const Pdf417Options options = {3, 2, 1, 2, 0, 0, 1};
        Decoder decoder(200, 300, &options);
        EXPECT_EQ(decoder.Decode(scene.image), 0) << angle;
    }
}

TEST(Interface, DecodersOnDifferentStatesRunConcurrently) {
    std::vector<std::thread> threads;
    std::vector<int> counts(4, -1);
    for (int t = 0; t < 4; ++t) {
        // Each thread owns its decoder and image and writes only its own slot of counts; −2 marks
        // a wrong text, and −1 a thread that never stored a count.
        threads.emplace_back([t, &counts] {
            symtest::Image image = Rendered("Thread " + std::to_string(t), 2 + t % 2, 90.0 * t);
            Decoder decoder(image.Height(), image.Width());
            // The state is reused for three decodes; only the last count is kept, and the text is
            // checked after them.
            for (int i = 0; i < 3; ++i) counts[static_cast<size_t>(t)] = decoder.Decode(image);
            if (decoder.Text() != "Thread " + std::to_string(t)) counts[static_cast<size_t>(t)] = -2;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counts, std::vector<int>(4, 1));
}

// Noise, stripes and blocks never crash the decoder, whatever the options.
TEST(Interface, GarbageImagesAreHandledCleanly) {
    std::mt19937 rng(417);
    const Pdf417Options optionSets[] = {{3, 2, 1, 2, 0, 0, 1}, {1, 0, 1, 2, -1, 0, 4}, {5, 1, 0, 3, 1, 0, 2}};
    for (int trial = 0; trial < 12; ++trial) {
        // Sizes start at 53 × 6, the smallest that passes the early size check, so every trial
        // reaches the search.
        const int width = 53 + static_cast<int>(rng() % 300), height = 6 + static_cast<int>(rng() % 200);
        symtest::Image image(width, height);
        // Kind 0 keeps the random noise; kinds 1 to 3 overwrite it with stripes that widen with
        // the trial, blocks, or wide bars.
        const int kind = trial % 4;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int v = static_cast<int>(rng() % 256);
                if (kind == 1) v = ((x / (1 + trial)) % 2) ? 20 : 230;               // stripes
                if (kind == 2) v = (((x / 7) + (y / 5)) % 2) ? 30 : 220;             // blocks
                if (kind == 3) v = ((x * 17 / (width + 1)) % 3 == 0) ? 10 : 240;     // wide bars
                image.At(x, y) = static_cast<unsigned char>(v);
            }
        }
        const Pdf417Options& options = optionSets[trial % 3];
        Decoder decoder(height, width, &options);
        const int count = decoder.Decode(image);
        EXPECT_GE(count, 0);
        // Whatever is found, the count stays within maxResults and index 0 always has a view.
        EXPECT_LE(count, options.maxResults);
        EXPECT_NE(decoder.Result(0), nullptr);
    }
}

}  // namespace

namespace {

// Without the padded copy the caller's rows are read directly; every read
// outside them is white.
TEST(Raster, ReadsOutsideTheImageAreWhite) {
    unsigned char pixels[2][3] = {{1, 2, 3}, {4, 5, 6}};
    unsigned char* rows[2] = {pixels[0], pixels[1]};
    symdec::pdf417::Raster raster;
    raster.Bind(rows, 2, 3, 0);
    // At takes the row first, then the column: At(1, 2) is the last pixel of the second row.
    EXPECT_EQ(raster.At(1, 2), 6);
    for (const auto& [r, c] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{2, 0}, std::pair{0, 3}, std::pair{-50, 70}}) {
        EXPECT_EQ(raster.At(r, c), 255) << r << "," << c;
    }
    int line[6];
    // Six samples of row 1 from column −2: columns −2, −1 and 3 fall outside and read 255, while
    // columns 0 to 2 give 4, 5 and 6.
    raster.ReadRow(1, -2, 6, line);
    EXPECT_EQ(std::vector<int>(line, line + 6), (std::vector<int>{255, 255, 4, 5, 6, 255}));
    // Four samples of column 0 from row −1: rows −1 and 2 fall outside, while rows 0 and 1 give 1
    // and 4.
    raster.ReadColumn(0, -1, 4, line);
    EXPECT_EQ(std::vector<int>(line, line + 4), (std::vector<int>{255, 1, 4, 255}));
}

}  // namespace
