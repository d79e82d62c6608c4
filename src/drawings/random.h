// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The searches' own random numbers: the same sequence on every machine and
// library (SplitMix64, Steele, Lea & Flood, OOPSLA 2014).

#include <cstdint>

namespace vorla::drawings {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

}  // namespace vorla::drawings
