// Code 128 and GS1-128 symbols rendered with libzint, decoded through the
// linear family's C interface.
#include <gtest/gtest.h>
#include <zint.h>

#include "linear/support/linear_decode.h"
#include "support/renderer.h"

namespace {

using lineartest::Decoder;
using symtest::Effects;
using symtest::Placement;

symtest::Scene RenderCode128(const std::string& data, Placement at, Effects fx = {},
                             int inputMode = DATA_MODE, int symbology = BARCODE_CODE128) {
    const auto symbol = symtest::Encode({.symbology = symbology, .data = data, .inputMode = inputMode,
                                         .height = 20.0f});
    return symtest::Render(symbol, at, fx);
}

TEST(Code128Images, AxisAlignedSetB) {
    Decoder decoder;
    auto scene = RenderCode128("Hello World", {.moduleSize = 3.0, .quietZone = 12.0});
    const auto reads = decoder.Decode(scene.image);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].identifier, "]C0");
    EXPECT_EQ(reads[0].text, "Hello World");
    EXPECT_EQ(reads[0].status, 0);
}

}  // namespace
