#include "bmp_file.h"

#include <cstdint>
#include <cstdio>

#include "bmp_format.h"
#include "bmp_stream.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace qorvix {
namespace {

// 64-bit file positions (std::fseek takes a long, 32 bits on Windows).
bool SeekTo(std::FILE* file, uint64_t offset, int origin) {
#if defined(_WIN32)
    return _fseeki64(file, static_cast<__int64>(offset), origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

int64_t Tell(std::FILE* file) {
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

class FileSource final : public ByteSource {
public:
    explicit FileSource(const char* path) : file_(path ? std::fopen(path, "rb") : nullptr) {
        if (!file_) return;
        const int64_t end = SeekTo(file_, 0, SEEK_END) ? Tell(file_) : -1;
        // A readable file answers a one-byte read without error (a
        // directory opens but does not).
        if (end < 0 || !SeekTo(file_, 0, SEEK_SET) || (std::fgetc(file_) == EOF && std::ferror(file_))) {
            std::fclose(file_);
            file_ = nullptr;
            return;
        }
        size_ = static_cast<uint64_t>(end);
    }
    ~FileSource() override {
        if (file_) std::fclose(file_);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    uint64_t Size() const override { return size_; }

    bool Read(uint64_t offset, uint8_t* destination, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        if (offset != position_ && !SeekTo(file_, offset, SEEK_SET)) return false;
        const size_t got = std::fread(destination, 1, count, file_);
        position_ = offset + got;
        return got == count;
    }

private:
    std::FILE* file_;
    uint64_t size_ = 0;
    uint64_t position_ = UINT64_MAX;  // unknown after the probe: the first read seeks
};

// A created file, or standard output switched to binary mode (on Windows
// its text mode would turn every byte 10 into 13, 10) until the end.
class FileSink final : public ByteSink {
public:
    explicit FileSink(const char* path) : file_(path ? std::fopen(path, "wb") : stdout), owned_(path != nullptr) {
#if defined(_WIN32)
        if (!owned_) previousMode_ = _setmode(_fileno(stdout), _O_BINARY);
#endif
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink() override { Close(); }

    bool IsOpen() const { return file_ != nullptr; }

    bool Write(const uint8_t* bytes, size_t count) override {
        return std::fwrite(bytes, 1, count, file_) == count;
    }

    // Flushes and closes (standard output is flushed and left open); false
    // when that fails.
    bool Close() {
        if (!file_) return true;
        bool ok = std::fflush(file_) == 0;
        if (owned_) {
            ok = std::fclose(file_) == 0 && ok;
        } else {
#if defined(_WIN32)
            if (previousMode_ != -1) _setmode(_fileno(stdout), previousMode_);
#endif
        }
        file_ = nullptr;
        return ok;
    }

private:
    std::FILE* file_;
    bool owned_;
#if defined(_WIN32)
    int previousMode_ = -1;
#endif
};

}  // namespace

int LoadBmpFile(const char* path, unsigned char* const* rows, int* width, int* height) {
    FileSource source(path);
    if (!source.IsOpen()) return kBmpCannotOpen;
    return LoadBmp(source, rows, width, height);
}

int SaveBmpFile(const char* path, unsigned char* const* rows, int width, int height) {
    if (!CanSaveGreyBmp(rows, width, height)) return 1;
    FileSink sink(path);
    if (!sink.IsOpen()) {
        std::fprintf(stderr, "Cannot create output file<%s>.\n", path);
        return 1;
    }
    const bool written = SaveGreyBmp(sink, rows, width, height);
    return sink.Close() && written ? 0 : 1;
}

}  // namespace qorvix
