// Hand-made scan lines for the scanning units: a working store whose
// profile is built from runs of grey values along an image row.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "linear/scan/linear_state.h"
#include "support/image.h"

namespace lineartest {

struct GreyRun {
    int grey;
    int samples;
};

// A state bound to a light image of the given size (so that coverage and
// border rules have an image to refer to).
class ProfileFixture {
public:
    explicit ProfileFixture(int width = 2000, int height = 16)
        : state_(std::make_unique<symdec::linear::LinearDecoderState>()), image_(width, height, 200) {
        auto& s = *state_;
        s.rows = image_.Rows();
        s.width = width;
        s.height = height;
        s.options = symdec::linear::EffectiveOptions{};
        s.activeMask = s.options.symbologyMask;
        s.segment.exactSegment = true;
        s.segment.maxStartOffset = 0;
        s.dataBarWindowStart = 0;
        s.dataBarWindowEnd = 16000;
    }

    symdec::linear::LinearDecoderState& state() { return *state_; }

    // Sets the profile to the runs (grey x 5 x L per sample), laid along
    // image row `row` from column `firstColumn`.
    void setProfile(const std::vector<GreyRun>& runs, int length = 1, int firstColumn = 0, int row = 8) {
        auto& p = state_->profile;
        int n = 0;
        for (const GreyRun& r : runs)
            for (int k = 0; k < r.samples; ++k, ++n) {
                p.value[n] = r.grey * 5 * length;
                p.x[n] = firstColumn + n;
                p.y[n] = row;
            }
        p.count = n;
        p.length = length;
        p.startsOnBorder = firstColumn == 0;
        p.endsOnBorder = firstColumn + n == state_->width;
    }

private:
    std::unique_ptr<symdec::linear::LinearDecoderState> state_;
    symtest::Image image_;
};

// Runs of a bar pattern: element widths in modules (dark first), `module`
// samples each, between light quiet zones of `quietZone` samples.
inline std::vector<GreyRun> barRuns(const std::vector<float>& modules, int module, int quietZone,
                                int dark = 20, int light = 200) {
    std::vector<GreyRun> runs{{light, quietZone}};
    bool isDark = true;
    for (float m : modules) {
        runs.push_back({isDark ? dark : light, static_cast<int>(m * module + 0.5f)});
        isDark = !isDark;
    }
    runs.push_back({light, quietZone});
    return runs;
}

}  // namespace lineartest
