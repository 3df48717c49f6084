/*
 * Keeps the text in one block from the injected reallocator; Append and Clear both go through
 * Reserve, which leaves room for a NUL after size_ bytes.
 */
#include "aztec/text_buffer.h"

#include <cstring>

namespace symdec::aztec {

TextBuffer::~TextBuffer() { std::free(data_); }

bool TextBuffer::Reserve(size_t length) {
    if (length < capacity_) return true;
    constexpr size_t kStep = 64;
    if (length > static_cast<size_t>(-1) - kStep) return false;
    // Example: length 64 gives (1 + 1) * 64 = 128 and length 0 gives 64, so capacity always
    // exceeds length.
    const size_t capacity = (length / kStep + 1) * kStep;  // room for the NUL
    char* grown = static_cast<char*>(reallocate_(data_, capacity));
    if (grown == nullptr) return false;
    data_ = grown;
    capacity_ = capacity;
    return true;
}

bool TextBuffer::Clear() {
    if (!Reserve(0)) return false;
    size_ = 0;
    data_[0] = '\0';
    return true;
}

bool TextBuffer::Append(const char* bytes, size_t count) {
    if (count > static_cast<size_t>(-1) - size_ || !Reserve(size_ + count)) return false;
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    data_[size_] = '\0';
    return true;
}

}  // namespace symdec::aztec
