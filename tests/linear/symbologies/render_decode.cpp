/*
 * Renders a case's symbol into its scene and applies the case's edit to the decoder defaults. It
 * then sets addition option 1000 on the new option set and decodes the scene with it.
 */
#include "linear/symbologies/render_decode.h"

namespace lineartest {

symtest::Effects MildScene(uint32_t seed) {
    return {.width = 640, .height = 480, .blurSigma = 0.6, .noiseSigma = 3.0, .seed = seed};
}

std::vector<Read> RenderAndDecode(const RenderedCase& c) {
    symtest::Scene scene = symtest::Render(symtest::Encode(c.spec), c.placement, c.effects);
    Decoder decoder;
    LinearOptions o = Decoder::Defaults();
    if (c.options) c.options(o);
    LinearOptionSet* set = Create_L_Options(decoder.Handle(), &o);
    Set_L_Addition_Option(set, 1000, c.additionOption);
    return decoder.Decode(scene.image, set);
}

}  // namespace lineartest
