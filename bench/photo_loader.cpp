// Loading photos with stb_image (JPEG, PNG), converted to grey by stb.
// The only unit of the project that uses stb; without it the real-photo
// tier is left out.
#include "photo_corpus.h"

#ifdef SYMBENCH_WITH_STB
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstring>
#endif

namespace symbench {

#ifdef SYMBENCH_WITH_STB
bool CanLoadPhotos() { return true; }

std::optional<symtest::Image> LoadGrey(const std::string& path) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 1);
    if (!pixels) return std::nullopt;
    symtest::Image image(width, height);
    std::memcpy(image.Rows()[0], pixels, static_cast<size_t>(width) * height);
    stbi_image_free(pixels);
    return image;
}
#else
bool CanLoadPhotos() { return false; }

std::optional<symtest::Image> LoadGrey(const std::string&) { return std::nullopt; }
#endif

}  // namespace symbench
