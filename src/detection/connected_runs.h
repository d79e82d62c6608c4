// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Connected regions of pixels given as horizontal runs, and the union-find
// they and the groups are joined with. No Qt.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "detection/spot_detection.h"

namespace vorla::detection {

// Disjoint sets of 0..n-1 with path halving; Join keeps the smaller index
// as the root (Tarjan, J. ACM 22, 215, 1975).
struct UnionFind {
  std::vector<std::int32_t> Parent;
  explicit UnionFind(std::size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
  std::int32_t Find(std::int32_t a) {
    while (Parent[static_cast<std::size_t>(a)] != a) {
      Parent[static_cast<std::size_t>(a)] =
          Parent[static_cast<std::size_t>(Parent[static_cast<std::size_t>(a)])];
      a = Parent[static_cast<std::size_t>(a)];
    }
    return a;
  }
  void Join(std::int32_t a, std::int32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) Parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }
};

// Connected components of runs (sorted by row, then x) with 8-connectivity,
// the run-length labelling of Rosenfeld & Pfaltz (J. ACM 13, 471, 1966) with
// a union-find of the runs. Returns the component of each run, numbered
// 0.. in order of their first run, and their number in `count`.
std::vector<std::int32_t> LabelRuns(const std::vector<PixelRun>& runs, std::int32_t& count);

}  // namespace vorla::detection
