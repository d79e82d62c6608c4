// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/connected_runs.h"

namespace vorla::detection {

std::vector<std::int32_t> LabelRuns(const std::vector<PixelRun>& runs, std::int32_t& count) {
  UnionFind uf(runs.size());
  std::size_t prevBegin = 0, prevEnd = 0, cur = 0;
  while (cur < runs.size()) {
    const std::int32_t y = runs[cur].Y;
    std::size_t curEnd = cur;
    while (curEnd < runs.size() && runs[curEnd].Y == y) ++curEnd;
    if (prevEnd > prevBegin && runs[prevBegin].Y == y - 1) {
      std::size_t p = prevBegin;
      for (std::size_t c = cur; c < curEnd; ++c) {
        while (p < prevEnd && runs[p].X1 < runs[c].X0 - 1) ++p;
        for (std::size_t q = p; q < prevEnd && runs[q].X0 <= runs[c].X1 + 1; ++q) {
          uf.Join(static_cast<std::int32_t>(q), static_cast<std::int32_t>(c));
        }
      }
    }
    prevBegin = cur;
    prevEnd = curEnd;
    cur = curEnd;
  }
  std::vector<std::int32_t> label(runs.size(), -1);
  std::vector<std::int32_t> rootLabel(runs.size(), -1);
  count = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto root = static_cast<std::size_t>(uf.Find(static_cast<std::int32_t>(i)));
    if (rootLabel[root] < 0) rootLabel[root] = count++;
    label[i] = rootLabel[root];
  }
  return label;
}

}  // namespace vorla::detection
