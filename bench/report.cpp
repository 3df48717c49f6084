/*
 * Judges each decoder's texts against the truths, accumulates outcomes and per-image times in
 * tallies, and prints the comparison table in fixed-width columns under a matching header. Each
 * block prints our decoder's row first, then one row per peer with the ratio of total times, and
 * is flushed as soon as it is printed.
 */
#include "report.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace symbench {

Outcome Judge(const std::vector<std::string>& texts, const std::vector<std::string>& truths, const Symbology& symbology) {
    if (texts.empty()) return Outcome::kMissed;
    // One matching pair of text and truth in the symbology's comparable form is enough; e.g. two
    // texts where only one matches still count as correct, not wrong.
    for (const std::string& text : texts)
        for (const std::string& truth : truths)
            if (symbology.comparable(text) == symbology.comparable(truth)) return Outcome::kCorrect;
    return Outcome::kWrong;
}

void Tally::Add(Outcome outcome, double milliseconds) {
    // Outcome values index counts_ directly, so the enum's three members must stay in step with
    // the array's size.
    ++counts_[static_cast<int>(outcome)];
    times_.push_back(milliseconds);
}

double Tally::Percentile(double fraction) const {
    if (times_.empty()) return 0.0;
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank.
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

double Tally::TotalMs() const { return std::accumulate(times_.begin(), times_.end(), 0.0); }

namespace {

void PrintRow(const std::string& family, const std::string& symbology, const std::string& tier, const std::string& decoder,
              const Tally& t, const std::string& ratio) {
    // Column widths match PrintHeader's format so the rows line up under it.
    std::printf("%-10s %-24s %-20s %-10s %6d %7d %6d %6d %9.2f %9.2f %10s\n", family.c_str(), symbology.c_str(),
                tier.c_str(), decoder.c_str(), t.Images(), t.Count(Outcome::kCorrect), t.Count(Outcome::kWrong),
                t.Count(Outcome::kMissed), t.Percentile(0.5), t.Percentile(0.9), ratio.c_str());
}

}  // namespace

void PrintHeader() {
    std::printf("%-10s %-24s %-20s %-10s %6s %7s %6s %6s %9s %9s %10s\n", "family", "symbology", "tier", "decoder",
                "images", "correct", "wrong", "missed", "median ms", "p90 ms", "ours/peer");
}

void PrintBlock(const std::string& family, const std::string& symbology, const std::string& tier, const Tally* ours,
                const std::vector<PeerTally>& peers) {
    if (ours) {
        PrintRow(family, symbology, tier, "symdec64", *ours, "");
    } else {
        std::printf("%-10s %-24s %-20s %-10s (family not built)\n", family.c_str(), symbology.c_str(), tier.c_str(),
                    "symdec64");
    }
    for (const PeerTally& peer : peers) {
        std::string ratio;
        // A ratio is printed only when our tally exists and the peer's total is positive, which
        // avoids dividing by zero; e.g. 300 ms against 150 ms prints 2.00.
        if (ours && peer.tally.TotalMs() > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f", ours->TotalMs() / peer.tally.TotalMs());
            ratio = text;
        }
        PrintRow("", "", "", peer.name, peer.tally, ratio);
    }
    // Flushing per block shows results while a long run is still going.
    std::fflush(stdout);
}

void PrintPeakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is taken as kilobytes, as Linux reports it, so dividing by 1024 gives megabytes.
    std::printf("\npeak memory (whole process: rendering, symdec64 and any peers): %.1f MB\n", usage.ru_maxrss / 1024.0);
}

}  // namespace symbench
