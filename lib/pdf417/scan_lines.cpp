#include "pdf417/scan_lines.h"

#include <algorithm>

namespace symdec::pdf417 {
namespace {

constexpr int kMinimumWidestElement = 8;

}  // namespace

int ExtractProfile(const PassView& view, int line, int smoothing, int* profile, int* scratch) {
    const int length = view.LineLength() + 2 * kProfileMargin;
    if (smoothing <= 1) {
        view.ReadLine(line, -kProfileMargin, length, profile);
    } else if (smoothing == 2) {
        view.ReadLine(line, -kProfileMargin, length + 1, profile);
        for (int i = 0; i < length; ++i) profile[i] = (profile[i] + profile[i + 1]) / 2;
    } else {
        // 4 x the sample and its four neighbours, over 8.
        int* above = scratch;
        int* below = scratch + length + 2;
        view.ReadLine(line, -kProfileMargin - 1, length + 2, profile);
        view.ReadLine(line - 1, -kProfileMargin, length, above);
        view.ReadLine(line + 1, -kProfileMargin, length, below);
        int previous = profile[0];
        for (int i = 0; i < length; ++i) {
            const int centre = profile[i + 1];
            const int value = (4 * centre + previous + profile[i + 2] + above[i] + below[i]) / 8;
            previous = centre;
            profile[i] = value;
        }
    }
    // Beyond its ends the line continues with its end samples: the image
    // border is no edge (against a white margin a grey background would
    // pass for a bar).
    const int last = length - kProfileMargin - 1;
    for (int i = 0; i < kProfileMargin; ++i) {
        profile[i] = profile[kProfileMargin];
        profile[last + 1 + i] = profile[last];
    }
    return length;
}

int FindEdges(const int* profile, int length, int swing, Edge* edges, EdgeEnds* ends) {
    int count = 0;
    int previous = 0;
    auto record = [&](int position) {
        edges[count++] = {position, position - previous};
        previous = position;
    };
    // The first sample past the midpoint crossing between two extremes,
    // searched backwards from the later one.
    auto crossing = [&](int fromAt, int toAt, int low, int high) {
        const int mid = (low + high + 1) / 2;
        const bool falling = profile[toAt] < mid;
        int q = toAt;
        while (q > fromAt && (profile[q - 1] < mid) == falling) --q;
        return q;
    };
    bool rising = true;  // tracking a maximum
    bool seenTrough = false;
    bool startsDark = false;
    int prefixLow = profile[0];
    int high = profile[0], highAt = 0, low = profile[0], lowAt = 0;
    int i = 1;
    while (i < length) {
        if (rising) {
            // Up to the first sample more than `swing` below the maximum.
            int floor = high - swing;
            for (; i < length; ++i) {
                const int v = profile[i];
                if (v > high) {
                    high = v;
                    highAt = i;
                    floor = high - swing;
                } else if (v < floor) {
                    break;
                }
                if (!seenTrough && v < prefixLow) prefixLow = v;
            }
            if (i == length) break;
            if (seenTrough) record(crossing(lowAt, highAt, low, high));
            else startsDark = prefixLow < floor;
            rising = false;
            low = profile[i];
            lowAt = i++;
        } else {
            // Up to the first sample more than `swing` above the minimum.
            int ceiling = low + swing;
            for (; i < length; ++i) {
                const int v = profile[i];
                if (v < low) {
                    low = v;
                    lowAt = i;
                    ceiling = low + swing;
                } else if (v > ceiling) {
                    break;
                }
            }
            if (i == length) break;
            record(crossing(highAt, lowAt, low, high));
            seenTrough = true;
            rising = true;
            high = profile[i];
            highAt = i++;
        }
    }
    int widest = 0;
    for (int i = 1; i < count; ++i) widest = std::max(widest, edges[i].width);
    if (ends != nullptr) {
        // Read backwards, the line's last rising transition is an edge like
        // any other, and its first falling edge is one only when a dark
        // stretch precedes it.
        ends->firstIsMirrored = startsDark;
        ends->lastRising = rising && seenTrough;
        if (ends->lastRising) ends->last = {crossing(lowAt, highAt, low, high), 0};
    }
    return widest >= kMinimumWidestElement ? count : 0;
}

int MirrorEdges(const Edge* edges, int count, const EdgeEnds& ends, int length, Edge* mirrored) {
    int out = 0;
    int previous = 0;
    int widest = 0;
    auto add = [&](const Edge& edge) {
        const int position = length - edge.position;
        if (out > 0) widest = std::max(widest, position - previous);
        mirrored[out++] = {position, position - previous};
        previous = position;
    };
    if (ends.lastRising) add(ends.last);
    for (int i = count - 1; i >= (ends.firstIsMirrored ? 0 : 1); --i) add(edges[i]);
    return widest >= kMinimumWidestElement ? out : 0;
}

int MatchPattern(const Edge* edges, int count, const PatternTemplate& pattern, int& from, int& width) {
    for (int i = from; i + 8 < count; i += 2) {
        const int w = edges[i + 8].position - edges[i].position;
        const int e0 = edges[i].position;
        // A module must be about one sample wide at least.
        if (2 * (edges[i + 2].position - e0) + 1 <= 2 * pattern.pairs[0]) continue;
        // The quiet zone before the pattern: 0.9 of t7 modules. Before the
        // first edge it is the light stretch from the start of the line (so
        // that the image's own border does not pass for a bar).
        const int quiet = e0 - (i >= 1 ? edges[i - 1].position : 0);
        if (170 * quiet < 9 * pattern.quietFactor * w) continue;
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
