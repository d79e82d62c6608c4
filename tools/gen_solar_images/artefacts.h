// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What real files do to a picture of the Sun that the detection must not
// count: lines of missing data, a misplaced tile of a mosaic, rings of dust
// on the optics, streaks of thin cloud. Painted on a finished picture
// (values 0..1), away from its spots. Window-free.

#include <cstdint>

#include "solar_synth.h"

namespace vorla::synth {

struct Artefacts {
  int missing_rows = 0;     // rows of zeros or of a damaged, 12 % darker stretch
  int missing_columns = 0;  // columns of zeros
  bool tile = false;        // a rectangle 40 % darker inside the disk
  int dust = 0;             // rings 15-25 % dark round a clear middle
  double streaks = 0;       // thin cloud: amplitude of parallel streaks, e.g. 0.06
  std::uint64_t seed = 1;
};

// Paints the artefacts on every plane of the finished picture of `scene`.
void AddArtefacts(const Scene& scene, const Artefacts& artefacts, Planes& planes);

}  // namespace vorla::synth
