// Owning heap arrays for the working store, with the allocation-failure
// reporting of the Data Matrix interface.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace symdec::dm {

// Writes "FAILED ALLOC!\n" to standard output and sets the module-wide
// allocation-failure flag.
void ReportAllocationFailure();
void ClearAllocationFailure();
bool AllocationFailed();

// a * b, or false when the product is not representable as an allocation
// size (anything above PTRDIFF_MAX bytes counts as unrepresentable).
inline bool CheckedProduct(std::size_t a, std::size_t b, std::size_t* product) {
    constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (a != 0 && b > kLimit / a) return false;
    *product = a * b;
    return true;
}

template <class T>
class HeapBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    HeapBuffer() = default;
    HeapBuffer(const HeapBuffer&) = delete;
    HeapBuffer& operator=(const HeapBuffer&) = delete;
    ~HeapBuffer() { std::free(data_); }

    // Allocates `count` zeroed elements (none for 0); on failure reports it
    // and leaves the buffer empty.
    bool Allocate(std::size_t count) {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
        if (count == 0) return true;
        std::size_t bytes = 0;
        if (!CheckedProduct(count, sizeof(T), &bytes) || (data_ = static_cast<T*>(std::calloc(count, sizeof(T)))) == nullptr) {
            ReportAllocationFailure();
            return false;
        }
        size_ = count;
        return true;
    }

    // Grows to `count` elements keeping the contents; false (reported) on failure.
    bool Grow(std::size_t count) {
        std::size_t bytes = 0;
        T* grown = CheckedProduct(count, sizeof(T), &bytes) ? static_cast<T*>(std::realloc(data_, bytes)) : nullptr;
        if (grown == nullptr) {
            ReportAllocationFailure();
            return false;
        }
        data_ = grown;
        size_ = count;
        return true;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace symdec::dm
