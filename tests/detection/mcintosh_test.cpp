// SPDX-License-Identifier: GPL-3.0-or-later
// The McIntosh class of a group from its features, and a feature's extent
// from its area: the worked examples of their headers and the letters'
// boundaries.

#include "detection/mcintosh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detection/spot_detection.h"

namespace vorla::detection {
namespace {

DetectedFeature Pore(double areaMsh) {
  DetectedFeature f;
  f.AreaMsh = f.UmbraMsh = areaMsh;
  f.DiameterDeg = AreaDiameterDeg(areaMsh);
  return f;
}

DetectedFeature Spot(double areaMsh, double umbraMsh, bool asymmetric = false) {
  DetectedFeature f;
  f.Penumbra = true;
  f.AreaMsh = areaMsh;
  f.UmbraMsh = umbraMsh;
  f.DiameterDeg = AreaDiameterDeg(areaMsh);
  f.Asymmetric = asymmetric;
  return f;
}

// Reference: McIntosh, Solar Physics 125, 251 (1990), table I, applied by
// hand to each group: the Zurich letter from polarity, penumbrae and
// length; the penumbra of the largest spot (2.5 degrees between s/a and
// h/k); the compactness between leader and follower.
TEST(McIntoshClass, GroupsClassedByHand) {
  const struct {
    const char* name;
    std::vector<DetectedFeature> features;
    std::vector<double> east;  // degrees east of the central meridian
    double lengthDeg;
    const char* expected;
  } cases[] = {
      {"one pore alone", {Pore(5)}, {0}, 0, "Axx"},
      {"two pores 5 degrees apart", {Pore(5), Pore(8)}, {0, 5}, 5, "Bxo"},
      {"one spot with a small penumbra", {Spot(100, 20)}, {0}, 0, "Hsx"},
      {"penumbra at the leader only", {Spot(100, 20), Pore(6)}, {0, 6}, 6, "Cso"},
      {"a large leader, 12 degrees long", {Spot(600, 100), Spot(80, 15)}, {0, 12}, 12, "Eho"},
      {"rudimentary penumbra", {Spot(30, 20), Pore(4)}, {0, 5}, 5, "Cro"},
      {"three spots between the ends",
       {Spot(200, 40), Pore(3), Pore(3), Pore(3), Spot(90, 20)},
       {0, 4, 6, 8, 16},
       16,
       "Fsi"},
      {"an asymmetric large leader, compact",
       {Spot(900, 150, true), Spot(50, 10), Spot(120, 25)},
       {0, 4, 9},
       9,
       "Dkc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const DetectedFeature*> fs;
    for (const DetectedFeature& f : c.features) fs.push_back(&f);
    EXPECT_EQ(McIntoshClass(fs, c.east, c.lengthDeg), c.expected);
  }
}

TEST(AreaDiameterDeg, AreaAsACircleOnTheSphere) {
  // Reference: d = 2 sqrt(A / pi), A = area * 1e-6 * 2 pi (180 / pi)^2
  // square degrees, evaluated by hand.
  EXPECT_NEAR(AreaDiameterDeg(1000), 5.1247, 1e-4);
  EXPECT_NEAR(AreaDiameterDeg(0), 0, 1e-12);
  // The 2.5 degrees between McIntosh's s/a and h/k: about 238 MSH.
  EXPECT_NEAR(AreaDiameterDeg(238), 2.5, 0.01);
}

}  // namespace
}  // namespace vorla::detection
