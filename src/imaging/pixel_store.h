// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The float pixels of an image buffer in one block of memory. A large block
// (2 MiB and more) is mapped on its own, aligned to 2 MiB and offered to
// the kernel for transparent huge pages (madvise MADV_HUGEPAGE), so that
// first touching 96 MB costs some 50 page faults instead of 24,000; its
// fresh pages are zero without a pass over them. Growing keeps no values:
// the decoders write every pixel.

#include <cstddef>
#include <initializer_list>

namespace vorla::imaging {

class PixelStore {
 public:
  PixelStore() = default;
  PixelStore(std::initializer_list<float> values);
  PixelStore(const PixelStore& other);
  PixelStore(PixelStore&& other) noexcept;
  PixelStore& operator=(const PixelStore& other);
  PixelStore& operator=(PixelStore&& other) noexcept;
  PixelStore& operator=(std::initializer_list<float> values);
  ~PixelStore();

  // `count` values, left as they are (undefined after a growth, except that
  // a freshly mapped block reads zero); false only when memory ran out
  // (then the store is empty).
  bool ResizeForOverwrite(std::size_t count);
  // `count` values, all zero. Skips the pass over a block just mapped,
  // whose pages the kernel gives zeroed.
  bool ResizeZeroed(std::size_t count);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  float* data() { return data_; }
  const float* data() const { return data_; }
  float& operator[](std::size_t i) { return data_[i]; }
  float operator[](std::size_t i) const { return data_[i]; }
  float* begin() { return data_; }
  float* end() { return data_ + size_; }
  const float* begin() const { return data_; }
  const float* end() const { return data_ + size_; }

  // Whether the block is mapped on its own (large blocks), for the tests.
  bool Mapped() const { return mapped_; }

  // Makes the pages that hold values [first, first + count) present and
  // writable without changing what they hold (Linux's madvise
  // MADV_POPULATE_WRITE), so that the kernel zeroes fresh pages now rather
  // than when they are first written. Another thread may do this while one
  // writes the values. False when the block is not mapped on its own or
  // the kernel cannot (before Linux 5.14).
  bool Populate(std::size_t first, std::size_t count) const;

 private:
  // Gives up the block; false when a new one could not be had. `fresh` tells
  // whether the new block is freshly mapped (so reads zero).
  bool Allocate(std::size_t count, bool& fresh);
  void Release();

  float* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // values
  std::size_t mappedBytes_ = 0;
  bool mapped_ = false;
};

}  // namespace vorla::imaging
