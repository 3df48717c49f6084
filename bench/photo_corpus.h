// The real-photo tier: photos of symbols with known content, from a corpus
// directory laid out as
//   quagga2-fixtures/<folder>/<image> with quagga2-fixtures/truth.tsv
//     (folder, image, expected text with "<GS>" for a group separator, ...)
//   jsqr-e2e/<case>/input.png with jsqr-e2e/<case>/output.json
//     ("binaryData": the bytes, "data": the text; null = no truth).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/image.h"

namespace symbench {

struct Photo {
    std::string group;           // "quagga2-fixtures/code_128", "jsqr-e2e"
    std::string path;
    std::string symbologyKey;    // a key of families/*.cpp
    std::vector<std::string> truths;  // any of these is correct
};

// The photos with a truth whose symbology the library reads, grouped.
std::vector<Photo> ListPhotos(const std::string& corpusDirectory);

// Whether this build can load JPEG and PNG files.
bool CanLoadPhotos();
// The photo in grey, or nothing when it cannot be loaded.
std::optional<symtest::Image> LoadGrey(const std::string& path);

}  // namespace symbench
