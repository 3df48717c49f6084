// The growable, NUL-terminated byte string that holds a decoded text.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace symdec::aztec {

// The allocator behind every block an option set owns; realloc(nullptr, n)
// allocates. Tests substitute one that fails.
using Reallocate = void* (*)(void*, size_t);

class TextBuffer {
public:
    explicit TextBuffer(Reallocate reallocate = std::realloc) : reallocate_(reallocate) {}
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer();

    // Empties the text (keeps the storage). Returns false when no storage
    // could be allocated for the terminating NUL.
    bool Clear();
    // Appends bytes; the capacity grows to the next multiple of 64 above the
    // needed length. Returns false when the allocation fails (the text is
    // left as it was).
    bool Append(const char* bytes, size_t count);

    const char* data() const { return data_; }
    char* data() { return data_; }
    size_t size() const { return size_; }

private:
    bool Reserve(size_t length);

    Reallocate reallocate_;
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace symdec::aztec
