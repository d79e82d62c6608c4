// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/pixel_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vorla::imaging {

namespace {

// The size of a transparent huge page on x86-64 and arm64 (4 KiB base
// pages); blocks from this size on are mapped on their own.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

PixelStore::PixelStore(std::initializer_list<float> values) { *this = values; }

PixelStore::PixelStore(const PixelStore& other) { *this = other; }

PixelStore::PixelStore(PixelStore&& other) noexcept { *this = std::move(other); }

PixelStore& PixelStore::operator=(const PixelStore& other) {
  if (this != &other && ResizeForOverwrite(other.size_) && other.size_ > 0) {
    std::memcpy(data_, other.data_, other.size_ * sizeof(float));
  }
  return *this;
}

PixelStore& PixelStore::operator=(PixelStore&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    mappedBytes_ = other.mappedBytes_;
    mapped_ = other.mapped_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = other.mappedBytes_ = 0;
    other.mapped_ = false;
  }
  return *this;
}

PixelStore& PixelStore::operator=(std::initializer_list<float> values) {
  if (ResizeForOverwrite(values.size())) std::copy(values.begin(), values.end(), data_);
  return *this;
}

PixelStore::~PixelStore() { Release(); }

void PixelStore::Release() {
  if (mapped_) {
    ::munmap(data_, mappedBytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = mappedBytes_ = 0;
  mapped_ = false;
}

bool PixelStore::Allocate(std::size_t count, bool& fresh) {
  Release();
  fresh = false;
  const std::size_t bytes = count * sizeof(float);
  if (bytes < kHugePage) {
    data_ = static_cast<float*>(std::malloc(std::max<std::size_t>(bytes, sizeof(float))));
    if (data_ == nullptr) return false;
    capacity_ = count;
    return true;
  }
  // Map one huge page more than needed, keep the 2 MiB-aligned part and give
  // the rest back.
  const std::size_t want = RoundUp(bytes, kHugePage);
  void* raw =
      ::mmap(nullptr, want + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + want + kHugePage - (aligned + want);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + want), tail);
  data_ = reinterpret_cast<float*>(aligned);
  // Where the kernel offers no huge pages this fails and 4 KiB pages serve.
  ::madvise(data_, want, MADV_HUGEPAGE);
  mapped_ = true;
  mappedBytes_ = want;
  capacity_ = want / sizeof(float);
  fresh = true;
  return true;
}

bool PixelStore::Populate(std::size_t first, std::size_t count) const {
#ifdef MADV_POPULATE_WRITE
  if (!mapped_ || first >= size_) return false;
  const std::size_t page = 4096;
  const auto base = reinterpret_cast<std::uintptr_t>(data_);
  const std::uintptr_t from = (base + first * sizeof(float)) / page * page;
  const std::uintptr_t to = std::min(
      RoundUp(base + std::min(first + count, size_) * sizeof(float), page), base + mappedBytes_);
  return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
  (void)first;
  (void)count;
  return false;
#endif
}

bool PixelStore::ResizeForOverwrite(std::size_t count) {
  if (count > capacity_ || (mapped_ && count * sizeof(float) < kHugePage)) {
    bool fresh = false;
    if (!Allocate(count, fresh)) return false;
  }
  size_ = count;
  return true;
}

bool PixelStore::ResizeZeroed(std::size_t count) {
  bool fresh = false;
  if (count > capacity_ || (mapped_ && count * sizeof(float) < kHugePage)) {
    if (!Allocate(count, fresh)) return false;
  }
  size_ = count;
  if (!fresh && count > 0) std::memset(data_, 0, count * sizeof(float));
  return true;
}

}  // namespace vorla::imaging
