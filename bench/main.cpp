// symbench: decode rates and times of the symdec64 families on a rendered
// corpus (three tiers) and on real photos, optionally against open-source
// readers on the same images. See README.md.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "families/family.h"
#include "peers/peer.h"
#include "photo_corpus.h"
#include "report.h"
#include "synthetic_corpus.h"

namespace symbench {
namespace {

// Command-line settings with their defaults; Parse overwrites a field each time its option
// appears, so a later option wins.
struct Settings {
    std::vector<std::string> families;    // empty = all
    std::vector<std::string> symbologies; // empty = all
    // Only these names are accepted. "photo" is not a rendered tier and is handled separately by
    // Run.
    std::vector<std::string> tiers = {"clean", "moderate", "hard", "photo"};
    int count = 8;
    uint32_t seed = 1;
    int width = 1280;
    int height = 960;
    // An empty path turns the photo tier off; "--corpus none" sets it this way.
    std::string corpus = SYMBENCH_DEFAULT_CORPUS;
    bool peers = false;
    // Only rendered images are saved, never photos.
    std::string saveDirectory;  // images that symdec64 did not read correctly, as PGM
};

const char kUsage[] =
    "usage: symbench [options]\n"
    "  --family NAME[,NAME]     linear, datamatrix, qr, pdf417, aztec (default all)\n"
    "  --symbology KEY[,KEY]    e.g. code128, ean13, datamatrix, qr, microqr, pdf417, aztec (default all)\n"
    "  --tier NAME[,NAME]       clean, moderate, hard, photo (default all)\n"
    "  --count N                rendered images per symbology and tier (default 8)\n"
    "  --seed S                 corpus seed (default 1)\n"
    "  --size WxH               rendered image size (default 1280x960)\n"
    "  --corpus DIR             real photos (default ../shared/corpus beside the repository; 'none' skips them)\n"
    "  --peers                  also decode with zxing-cpp, ZBar and libdmtx where built\n"
    "  --save DIR               write the rendered images symdec64 did not read correctly as PGM\n"
    "  --list                   list the families and symbologies\n";

// Splits on commas and keeps the empty fields between adjacent commas: "a,,b" gives "a", "", "b".
// A trailing comma adds no field, and an empty text gives no parts, which Selected treats as
// selecting everything.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    return parts;
}

// An empty list selects every name; otherwise a name must match one entry exactly, case included.
bool Selected(const std::vector<std::string>& wanted, const std::string& name) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
}

// Parses the command line; prints usage and returns nothing on an error.
std::optional<Settings> Parse(int argc, char** argv, bool& list) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // value() consumes the next argument by advancing i, so it is called only once the
        // flag-only options have been ruled out.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (arg == "--peers") {
            s.peers = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s", kUsage);
            std::exit(0);
        } else if (!(v = value())) {
            std::fprintf(stderr, "symbench: %s needs a value\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        } else if (arg == "--family") {
            s.families = SplitCommas(*v);
        } else if (arg == "--symbology") {
            s.symbologies = SplitCommas(*v);
        } else if (arg == "--tier") {
            s.tiers = SplitCommas(*v);
        } else if (arg == "--count") {
            // atoi gives 0 for text that is not a number, so "abc" is rejected together with 0 and
            // negative counts.
            s.count = std::atoi(v->c_str());
            if (s.count < 1) {
                std::fprintf(stderr, "symbench: --count wants a positive number\n");
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            // Text that is not a number gives seed 0, and larger values are cut to 32 bits.
            s.seed = static_cast<uint32_t>(std::strtoul(v->c_str(), nullptr, 10));
        } else if (arg == "--size") {
            // Both numbers are required: "1280x960" parses, while "1280" alone or "32x32" is
            // rejected.
            if (std::sscanf(v->c_str(), "%dx%d", &s.width, &s.height) != 2 || s.width < 64 || s.height < 64) {
                std::fprintf(stderr, "symbench: --size wants WxH, at least 64x64\n");
                return std::nullopt;
            }
        } else if (arg == "--corpus") {
            s.corpus = *v == "none" ? "" : *v;
        } else if (arg == "--save") {
            s.saveDirectory = *v;
        } else {
            std::fprintf(stderr, "symbench: unknown option %s\n%s", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    // Tiers are checked only after all options are read, so --tier may come before or after the
    // others.
    for (const std::string& tier : s.tiers) {
        if (tier != "photo" && !ParseTier(tier)) {
            std::fprintf(stderr, "symbench: unknown tier %s\n", tier.c_str());
            return std::nullopt;
        }
    }
    return s;
}

// Everything that decodes one image: our family (if built) and the peers
// that read the symbology.
struct Contestants {
    // Null when the family is not built; the peers then decode on their own.
    std::unique_ptr<Decoder> ours;
    std::vector<Peer*> peers;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Each decoder gets its own copy of the pristine image, copied outside the timing.
template <class DecodeFn>
Outcome Measure(const symtest::Image& image, const std::vector<std::string>& truths, const Symbology& symbology,
                Tally& tally, DecodeFn decode) {
    // The copy is made before the clock starts because decoders may change pixels. The timing
    // covers only the decode call.
    symtest::Image copy = image;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> texts = decode(copy);
    const double ms = Milliseconds(std::chrono::steady_clock::now() - start);
    const Outcome outcome = Judge(texts, truths, symbology);
    tally.Add(outcome, ms);
    return outcome;
}

// Holds the settings and owns the peers. Each run opens fresh decoder contexts and prints one
// report block.
class Bench {
public:
    Bench(Settings settings, std::vector<std::unique_ptr<Peer>> peers)
        : settings_(std::move(settings)), peers_(std::move(peers)) {}

    void RunRendered(const Family& family, const Symbology& symbology, Tier tier) {
        // One context serves every rendered image of this symbology and tier, sized to the
        // configured image size.
        Contestants c = Open(family, symbology, settings_.width, settings_.height);
        Tally ours;
        std::vector<PeerTally> peerTallies = PeerTallies(c.peers);
        for (int i = 0; i < settings_.count; ++i) {
            // Each image is made from the symbology, tier, index and seed.
            const BenchImage bench = MakeBenchImage(symbology, tier, i, settings_.seed, settings_.width, settings_.height);
            const std::vector<std::string> truths = {bench.expected};
            // Without our decoder the outcome counts as missed, so with --save every image is then
            // written.
            const Outcome outcome = c.ours ? Measure(bench.scene.image, truths, symbology, ours,
                                                     [&](symtest::Image& im) { return c.ours->Decode(im); })
                                           : Outcome::kMissed;
            if (outcome != Outcome::kCorrect) Save(bench.scene.image, symbology, tier, i);
            RunPeers(c, bench.scene.image, truths, symbology, peerTallies);
        }
        // A null tally tells PrintBlock that our family is not built.
        PrintBlock(family.name, symbology.name, TierName(tier), c.ours ? &ours : nullptr, peerTallies);
    }

    // Photos of one group, each decoded by a context sized for it.
    void RunPhotos(const Family& family, const Symbology& symbology, const std::vector<const Photo*>& photos) {
        Tally ours;
        std::vector<PeerTally> peerTallies = PeerTallies(PeersFor(symbology));
        int unreadable = 0;
        for (const Photo* photo : photos) {
            // A photo that fails to load is counted and skipped, and it is not counted in any
            // tally.
            const std::optional<symtest::Image> image = LoadGrey(photo->path);
            if (!image) {
                ++unreadable;
                continue;
            }
            // Photos differ in size, so a context is opened for each one.
            Contestants c = Open(family, symbology, image->Width(), image->Height());
            if (c.ours) Measure(*image, photo->truths, symbology, ours, [&](symtest::Image& im) { return c.ours->Decode(im); });
            RunPeers(c, *image, photo->truths, symbology, peerTallies);
        }
        // The label is the group name after its first '/'. With no '/', find gives npos and npos +
        // 1 wraps to 0, so the whole name is used. front() needs a non-empty group, which Run
        // always passes.
        PrintBlock(family.name, symbology.name, "photo " + photos.front()->group.substr(photos.front()->group.find('/') + 1),
                   family.open ? &ours : nullptr, peerTallies);
        if (unreadable) std::printf("  (%d photos of this group could not be loaded)\n", unreadable);
    }

private:
    std::vector<Peer*> PeersFor(const Symbology& symbology) const {
        std::vector<Peer*> peers;
        for (const auto& peer : peers_)
            if (peer->Supports(symbology.key)) peers.push_back(peer.get());
        return peers;
    }

    Contestants Open(const Family& family, const Symbology& symbology, int width, int height) const {
        Contestants c;
        if (family.open) c.ours = family.open(symbology, width, height);
        c.peers = PeersFor(symbology);
        return c;
    }

    // One tally per peer, in the order of the peer list. RunPeers relies on that order when it
    // indexes by position.
    static std::vector<PeerTally> PeerTallies(const std::vector<Peer*>& peers) {
        std::vector<PeerTally> tallies;
        for (Peer* peer : peers) tallies.push_back({peer->Name(), {}});
        return tallies;
    }

    static void RunPeers(const Contestants& c, const symtest::Image& image, const std::vector<std::string>& truths,
                         const Symbology& symbology, std::vector<PeerTally>& tallies) {
        // Every peer decodes its own copy of the untouched image.
        for (size_t p = 0; p < c.peers.size(); ++p) {
            Measure(image, truths, symbology, tallies[p].tally,
                    [&](symtest::Image& im) { return c.peers[p]->Decode(im, symbology.key); });
        }
    }

    // Does nothing without --save. The directory is created on each call, which is harmless when
    // it already exists. Names look like "code128-hard-3.pgm".
    void Save(const symtest::Image& image, const Symbology& symbology, Tier tier, int index) const {
        if (settings_.saveDirectory.empty()) return;
        std::filesystem::create_directories(settings_.saveDirectory);
        const std::string name = symbology.key + "-" + TierName(tier) + "-" + std::to_string(index) + ".pgm";
        image.SavePgm((std::filesystem::path(settings_.saveDirectory) / name).string());
    }

    Settings settings_;
    std::vector<std::unique_ptr<Peer>> peers_;
};

void ListSymbologies(const std::vector<Family>& families) {
    for (const Family& family : families) {
        // Families without an open function are marked as not built.
        std::printf("%s%s\n", family.name.c_str(), family.open ? "" : " (not built)");
        for (const Symbology& s : family.symbologies) std::printf("  %-18s %s\n", s.key.c_str(), s.name.c_str());
    }
}

// Returns 2 when parsing fails, and 0 otherwise.
int Run(int argc, char** argv) {
    bool list = false;
    const std::optional<Settings> parsed = Parse(argc, argv, list);
    if (!parsed) return 2;
    const Settings settings = *parsed;

    std::vector<Family> families;
    // The selected families are moved out of the temporary vector, which lives until the loop
    // ends.
    for (Family& family : AllFamilies())
        if (Selected(settings.families, family.name)) families.push_back(std::move(family));
    // The list is taken after the --family filter, so --family narrows --list too.
    if (list) {
        ListSymbologies(families);
        return 0;
    }

    std::vector<std::unique_ptr<Peer>> peers;
    if (settings.peers) {
        peers = BuiltPeers();
        if (peers.empty()) std::printf("symbench: --peers: no peer reader was built (zxing-cpp, ZBar, libdmtx not found)\n");
    }
    // Comma-separated names of the selected families that are not built, for the heading below.
    std::string notBuilt;
    for (const Family& family : families)
        if (!family.open) notBuilt += (notBuilt.empty() ? "" : ", ") + family.name;
    const bool anyBuilt = std::any_of(families.begin(), families.end(), [](const Family& f) { return bool(f.open); });
    // With neither our families nor peers there is nothing to measure, so the run ends
    // successfully.
    if (!anyBuilt && peers.empty()) {
        std::printf("symbench: no decoder family is built yet (none of lib/exports/<family>_exports.cpp exists)\n");
        return 0;
    }
    // Without peers there is nothing to show for a family that is not built.
    if (peers.empty()) std::erase_if(families, [](const Family& f) { return !f.open; });

    std::printf("symbench: %dx%d, %d images per symbology and tier, seed %u\n", settings.width, settings.height,
                settings.count, settings.seed);
    if (!notBuilt.empty()) std::printf("families not built yet: %s\n", notBuilt.c_str());
    std::printf("\n");
    PrintHeader();
    Bench bench(settings, std::move(peers));
    for (const Family& family : families) {
        for (const Symbology& symbology : family.symbologies) {
            if (!Selected(settings.symbologies, symbology.key)) continue;
            // A tier that ParseTier does not know, namely "photo", is skipped here and run below.
            for (const std::string& tierName : settings.tiers)
                if (const auto tier = ParseTier(tierName)) bench.RunRendered(family, symbology, *tier);
        }
    }

    // The photo tier runs only when "photo" is selected and the corpus path is not empty.
    if (Selected(settings.tiers, "photo") && !settings.corpus.empty()) {
        if (!CanLoadPhotos()) {
            std::printf("\nsymbench: built without stb_image (libstb-dev): no real-photo tier\n");
        } else if (!std::filesystem::is_directory(settings.corpus)) {
            std::printf("\nsymbench: no photo corpus at %s\n", settings.corpus.c_str());
        } else {
            const std::vector<Photo> photos = ListPhotos(settings.corpus);
            for (const Family& family : families) {
                for (const Symbology& symbology : family.symbologies) {
                    if (!Selected(settings.symbologies, symbology.key)) continue;
                    // Runs of photos of this symbology, one block per group.
                    std::vector<const Photo*> group;
                    // The loop runs one step past the end so the last group is flushed at i ==
                    // photos.size(). A group ends where the group name changes, so groups a, a, b,
                    // a of this symbology give three blocks, and a photo of another symbology in
                    // another group also ends the current group.
                    for (size_t i = 0; i <= photos.size(); ++i) {
                        const bool ends = i == photos.size() || (!group.empty() && photos[i].group != group.front()->group);
                        if (ends && !group.empty()) {
                            bench.RunPhotos(family, symbology, group);
                            group.clear();
                        }
                        if (i < photos.size() && photos[i].symbologyKey == symbology.key) group.push_back(&photos[i]);
                    }
                }
            }
        }
    }
    // Printed once, after all rendered and photo blocks.
    PrintPeakMemory();
    return 0;
}

}  // namespace
}  // namespace symbench

// The exit status is what Run returns.
int main(int argc, char** argv) { return symbench::Run(argc, argv); }
