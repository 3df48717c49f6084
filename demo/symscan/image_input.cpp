/*
 * Turns command-line inputs into a list of image files and loads each file as a GreyImage. Folders
 * are walked recursively and filtered by extension. Loading first reads the whole file into
 * memory, then chooses a loader by the "BM" signature: the BMP library for BMP files, stb_image
 * for the rest. Every failure leaves a readable reason in `error` and does not touch the output
 * image.
 */
#include "image_input.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "bmp_format.h"
#include "bmp_stream.h"

namespace symscan {
namespace {

namespace fs = std::filesystem;

// The comparison ignores case because the extension is lowered first, so "SCAN.PNG" matches
// ".png".
bool HasImageExtension(const fs::path& path) {
    static const char* const kExtensions[] = {".bmp", ".dib", ".pgm", ".ppm", ".pnm", ".png",
                                              ".jpg", ".jpeg", ".jpe", ".gif", ".tga"};
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

void AppendFolder(const std::string& folder, std::vector<std::string>* files) {
    std::error_code error;
    std::vector<std::string> found;
    // A listing error ends the walk. Error codes are used instead of exceptions, so an unreadable
    // tree never throws.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // If the entry type cannot be read, is_regular_file returns false and the entry is
        // skipped.
        if (it->is_regular_file(typeError) && HasImageExtension(it->path())) found.push_back(it->path().string());
    }
    // Files found before the error are dropped. The folder itself is passed on so that loading it
    // reports the problem.
    if (error) {
        files->push_back(folder);
        return;
    }
    // Sorting happens within each folder only, so the order of the inputs is kept across folders.
    std::sort(found.begin(), found.end());
    files->insert(files->end(), found.begin(), found.end());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::error_code typeError;
    if (fs::is_directory(path, typeError)) {
        *error = "the folder cannot be listed";  // folders that can are expanded
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    // Reads in 64 KiB chunks and appends them to `bytes`, so the caller should pass an empty
    // vector.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at end of file and on error; ferror tells the two apart.
    if (std::ferror(file.get())) {
        *error = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    return true;
}

const char* BmpProblem(int status) {
    switch (status) {
        case qorvix::kBmpNotBmp: return "not a BMP file";
        case qorvix::kBmpBadHeaderSize: return "unsupported BMP header size";
        case qorvix::kBmpBadSize: return "image size out of range (1 to 30000 pixels each way)";
        case qorvix::kBmpUnsupported: return "unsupported BMP form (planes or bits per pixel)";
        // Any other status falls back to the generic corrupt-file message.
        default: return "truncated or corrupt BMP file";
    }
}

// The compression field of a Windows-form header: 0 none, 3 bit fields
// (read as plain 32-bit pixels); run-length and embedded forms are not read.
bool IsUncompressedBmp(const std::vector<uint8_t>& bytes) {
    // 14 is the offset of the info-header size and 30 the offset of its compression field.
    constexpr size_t kInfoSizeOffset = 14, kCompressionOffset = 30;
    // Files too short for the field, or with an info header under 40 bytes, are treated as
    // uncompressed and left to the header parser to judge.
    if (bytes.size() < kCompressionOffset + 4 || bytes[kInfoSizeOffset] < 40) return true;
    // Reads the field as a little-endian value; for example the bytes 03 00 00 00 give 3, which is
    // accepted. The top byte is cast before shifting so the shift by 24 stays unsigned.
    const uint32_t compression = bytes[kCompressionOffset] | bytes[kCompressionOffset + 1] << 8 |
                                 bytes[kCompressionOffset + 2] << 16 | static_cast<uint32_t>(bytes[kCompressionOffset + 3]) << 24;
    return compression == 0 || compression == 3;
}

bool LoadBmp(const std::vector<uint8_t>& bytes, GreyImage* image, std::string* error) {
    if (!IsUncompressedBmp(bytes)) {
        *error = "compressed BMP files are not supported";
        return false;
    }
    qorvix::BmpLayout layout;
    // The header parser sees at most kBmpHeadBytes of data but is told the full file size, and it
    // rejects sides beyond kMaxImageSide.
    int status = qorvix::ParseBmpHeaders(bytes.data(), std::min(bytes.size(), qorvix::kBmpHeadBytes), bytes.size(),
                                         kMaxImageSide, kMaxImageSide, &layout);
    if (status == qorvix::kBmpOk) {
        GreyImage loaded(layout.width, layout.height);
        int width = layout.width, height = layout.height;
        status = qorvix::LoadBmpFromMemory(bytes.data(), bytes.size(), loaded.Rows(), &width, &height);
        // The output image is replaced only when both steps succeed.
        if (status == qorvix::kBmpOk) *image = std::move(loaded);
    }
    if (status != qorvix::kBmpOk) *error = BmpProblem(status);
    return status == qorvix::kBmpOk;
}

bool LoadOtherFormat(const std::vector<uint8_t>& bytes, GreyImage* image, std::string* error) {
    // stbi_load_from_memory takes an int length, so larger buffers are refused here.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        *error = "file too large";
        return false;
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 1),
        stbi_image_free);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        *error = std::string("not a readable image (") + (reason ? reason : "unknown format") + ")";
        return false;
    }
    // The size is checked only after decoding, because stb reports dimensions only once it has
    // loaded the image.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) {
        *error = "image size out of range (1 to 30000 pixels each way)";
        return false;
    }
    GreyImage loaded(width, height);
    // Because stb output and GreyImage rows are both packed, a single copy of width × height bytes
    // fills every row.
    std::memcpy(loaded.Pixels().data(), pixels.get(), loaded.Pixels().size());
    *image = std::move(loaded);
    return true;
}

}  // namespace

std::vector<std::string> ImageFiles(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code error;
        // If is_directory fails, the input counts as a file, so loading it reports the reason.
        if (fs::is_directory(input, error)) {
            AppendFolder(input, &files);
        } else {
            files.push_back(input);
        }
    }
    return files;
}

bool LoadGreyImage(const std::string& path, GreyImage* image, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) return false;
    // The loader is chosen by the "BM" signature, not by the file extension.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return LoadBmp(bytes, image, error);
    return LoadOtherFormat(bytes, image, error);
}

}  // namespace symscan
