// A list with a fixed capacity inside its owner: appends beyond it are
// dropped, so filling it never allocates.
#pragma once

#include <array>
#include <cstddef>

namespace symdec::pdf417 {

template <class T, int Capacity>
class BoundedList {
public:
    bool Push(const T& item) {
        if (size_ >= Capacity) return false;
        items_[static_cast<size_t>(size_++)] = item;
        return true;
    }
    void Clear() { size_ = 0; }
    void Truncate(int size) {
        if (size < size_) size_ = size < 0 ? 0 : size;
    }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](int i) { return items_[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }

private:
    std::array<T, static_cast<size_t>(Capacity)> items_{};
    int size_ = 0;
};

}  // namespace symdec::pdf417
