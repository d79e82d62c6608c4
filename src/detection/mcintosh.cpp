// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/mcintosh.h"

#include <algorithm>

namespace vorla::detection {

std::string McIntoshClass(const std::vector<const DetectedFeature*>& fs,
                          const std::vector<double>& east, double lengthDeg) {
  bool anyPenumbra = false;
  for (const auto* f : fs) anyPenumbra = anyPenumbra || f->Penumbra;
  const bool unipolar = lengthDeg <= 3.0;
  char z = 'A';
  bool leaderPen = false, followerPen = false;
  std::size_t leader = 0, follower = 0;
  if (unipolar) {
    z = anyPenumbra ? 'H' : 'A';
  } else {
    const double lo = *std::min_element(east.begin(), east.end());
    const double hi = *std::max_element(east.begin(), east.end());
    const double mid = 0.5 * (lo + hi);
    double leaderArea = -1, followerArea = -1;
    for (std::size_t i = 0; i < fs.size(); ++i) {
      if (east[i] < mid) {  // western end
        leaderPen = leaderPen || fs[i]->Penumbra;
        if (fs[i]->AreaMsh > leaderArea) leaderArea = fs[i]->AreaMsh, leader = i;
      } else {
        followerPen = followerPen || fs[i]->Penumbra;
        if (fs[i]->AreaMsh > followerArea) followerArea = fs[i]->AreaMsh, follower = i;
      }
    }
    if (!leaderPen && !followerPen) {
      z = 'B';
    } else if (leaderPen != followerPen) {
      z = 'C';
    } else {
      z = lengthDeg <= 10.0 ? 'D' : (lengthDeg <= 15.0 ? 'E' : 'F');
    }
  }
  auto rudimentary = [](const DetectedFeature& f) { return f.AreaMsh - f.UmbraMsh < f.UmbraMsh; };
  char p = 'x';
  if (z != 'A' && z != 'B') {
    const DetectedFeature* largest = nullptr;
    for (const auto* f : fs) {
      if (f->Penumbra && (!largest || f->AreaMsh > largest->AreaMsh)) largest = f;
    }
    if (largest) {
      if (rudimentary(*largest)) {
        p = 'r';
      } else if (largest->DiameterDeg <= 2.5) {
        p = largest->Asymmetric ? 'a' : 's';
      } else {
        p = largest->Asymmetric ? 'k' : 'h';
      }
    }
  }
  char c = 'x';
  if (!unipolar) {
    const double a = std::min(east[leader], east[follower]);
    const double b = std::max(east[leader], east[follower]);
    int interiorSpots = 0;
    bool interiorPenumbra = false;
    for (std::size_t i = 0; i < fs.size(); ++i) {
      if (i == leader || i == follower || east[i] <= a || east[i] >= b) continue;
      interiorSpots += fs[i]->Umbrae;
      interiorPenumbra = interiorPenumbra || (fs[i]->Penumbra && !rudimentary(*fs[i]));
    }
    c = interiorPenumbra ? 'c' : (interiorSpots >= 3 ? 'i' : 'o');
  }
  return std::string{z, p, c};
}

}  // namespace vorla::detection
