#include "pdf417/scan_lines.h"

namespace symdec::pdf417 {
namespace {

constexpr int kMinimumWidestElement = 8;

}  // namespace

int ExtractProfile(const PassView& view, int line, int smoothing, int* profile) {
    const int length = view.LineLength() + 2 * kProfileMargin;
    for (int i = 0; i < length; ++i) {
        const int position = i - kProfileMargin;
        const int centre = view.Pixel(line, position);
        if (smoothing <= 1) {
            profile[i] = centre;
        } else if (smoothing == 2) {
            profile[i] = (centre + view.Pixel(line, position + 1)) / 2;
        } else {
            profile[i] = (4 * centre + view.Pixel(line, position - 1) + view.Pixel(line, position + 1) +
                          view.Pixel(line - 1, position) + view.Pixel(line + 1, position)) / 8;
        }
    }
    return length;
}

int FindEdges(const int* profile, int length, int swing, Edge* edges) {
    int count = 0;
    int widest = 0;
    int previous = 0;
    auto record = [&](int position) {
        const int width = position - previous;
        if (count > 0 && width > widest) widest = width;
        edges[count++] = {position, width};
        previous = position;
    };
    bool rising = true;     // tracking a maximum
    bool seenTrough = false;
    int high = profile[0], highAt = 0, low = profile[0], lowAt = 0;
    for (int i = 1; i < length; ++i) {
        const int v = profile[i];
        if (rising) {
            if (v > high) {
                high = v;
                highAt = i;
            } else if (v < high - swing) {
                if (seenTrough) {
                    // Rising edge between the trough and this peak.
                    const int mid = (low + high + 1) / 2;
                    int q = highAt;
                    while (q > lowAt && profile[q - 1] >= mid) --q;
                    record(q);
                }
                rising = false;
                low = v;
                lowAt = i;
            }
        } else {
            if (v < low) {
                low = v;
                lowAt = i;
            } else if (v > low + swing) {
                const int mid = (low + high + 1) / 2;
                int q = lowAt;
                while (q > highAt && profile[q - 1] < mid) --q;
                record(q);
                seenTrough = true;
                rising = true;
                high = v;
                highAt = i;
            }
        }
    }
    return widest >= kMinimumWidestElement ? count : 0;
}

int MatchPattern(const Edge* edges, int count, const PatternTemplate& pattern, int& from, int& width) {
    for (int i = from; i + 8 < count; i += 2) {
        const int w = edges[i + 8].position - edges[i].position;
        const int e0 = edges[i].position;
        // A module must be about one sample wide at least.
        if (2 * (edges[i + 2].position - e0) + 1 <= 2 * pattern.pairs[0]) continue;
        // The quiet zone before the pattern: 0.9 of t7 modules.
        if (i >= 1 && 170 * (e0 - edges[i - 1].position) < 9 * pattern.quietFactor * w) continue;
        const long long limit = 3LL * w * w;
        long long sum = 0;
        bool matched = true;
        for (int k = 0; k < 7 && matched; ++k) {
            const int d = edges[i + k + 2].position - edges[i + k].position;
            const long long deviation = 17LL * d - static_cast<long long>(pattern.pairs[k]) * w;
            const long long magnitude = deviation < 0 ? -deviation : deviation;
            if (2 * magnitude > 3LL * w) matched = false;
            sum += deviation * deviation;
            if (sum >= limit) matched = false;
        }
        if (!matched) continue;
        width = w;
        from = i + 2;
        return i;
    }
    from = count;
    return -1;
}

}  // namespace symdec::pdf417
