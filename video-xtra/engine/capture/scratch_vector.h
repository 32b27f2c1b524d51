#pragma once
// The scaler's working tables. Their size follows the capture size that a script asks
// for, so an allocation may fail; the scaler then fails the capture. Room is asked for
// with std::nothrow, which works the same whether or not the build has exceptions (the
// disc's has none), and never grows past what was reserved.
#include <cstddef>
#include <memory>
#include <new>

namespace kx::engine::capture {

template <class T>
class ScratchVector {
 public:
  // Room for `count` elements, the vector left empty. False (and no room) when the
  // allocation fails.
  bool Reserve(size_t count) { return Allocate(count, false); }
  // `count` value-initialised elements (zeros), as std::vector::resize gives.
  bool Resize(size_t count) {
    if (!Allocate(count, true)) return false;
    size_ = count;
    return true;
  }

  // Within the reserved room only.
  void push_back(const T& value) { data_[size_++] = value; }
  T& emplace_back() { return *new (&data_[size_++]) T(); }  // value-initialised in place
  T& back() { return data_[size_ - 1]; }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](size_t k) { return data_[k]; }
  const T& operator[](size_t k) const { return data_[k]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }

 private:
  bool Allocate(size_t count, bool zeroed) {
    size_ = capacity_ = 0;
    const size_t room = count ? count : 1;
    data_.reset(zeroed ? new (std::nothrow) T[room]() : new (std::nothrow) T[room]);
    if (!data_) return false;
    capacity_ = count;
    return true;
  }

  std::unique_ptr<T[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace kx::engine::capture
