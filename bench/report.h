// Counting outcomes and times, and printing the benchmark's table.
#pragma once

#include <string>
#include <vector>

#include "families/family.h"

namespace symbench {

enum class Outcome { kCorrect, kWrong, kMissed };

// Correct when a text matches one of the truths (in the symbology's
// comparable form), wrong when texts came back but none matches, missed
// when nothing came back.
Outcome Judge(const std::vector<std::string>& texts, const std::vector<std::string>& truths, const Symbology& symbology);

class Tally {
public:
    void Add(Outcome outcome, double milliseconds);
    int Images() const { return static_cast<int>(times_.size()); }
    int Count(Outcome outcome) const { return counts_[static_cast<int>(outcome)]; }
    double Percentile(double fraction) const;  // of the per-image times, ms
    double TotalMs() const;

private:
    int counts_[3] = {0, 0, 0};
    std::vector<double> times_;
};

struct PeerTally {
    std::string name;
    Tally tally;
};

void PrintHeader();
// One block: our decoder's row ("not built" when `ours` is null) and one
// row per peer with the ratio of our total time to the peer's on the same images.
void PrintBlock(const std::string& family, const std::string& symbology, const std::string& tier, const Tally* ours,
                const std::vector<PeerTally>& peers);
// Peak resident memory of the whole process.
void PrintPeakMemory();

}  // namespace symbench
