// Renders a symbol into a scene and decodes it through the linear family's
// C interface.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "linear/support/linear_decode.h"
#include "support/renderer.h"

namespace lineartest {

// A scene of 640 x 480 with mild blur and noise.
symtest::Effects MildScene(uint32_t seed = 1);

struct RenderedCase {
    symtest::SymbolSpec spec;
    symtest::Placement placement;
    symtest::Effects effects = MildScene();
    std::function<void(LinearOptions&)> options = {};  // edits the defaults
    int additionOption = 1;                            // Set_L_Addition_Option key 1000
};

// The reads of the rendered case.
std::vector<Read> RenderAndDecode(const RenderedCase& c);

}  // namespace lineartest
