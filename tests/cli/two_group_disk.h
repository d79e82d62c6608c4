// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture of the detect and shared-option tests: a disk of radius
// 170 px (a degree is 3 px at the centre) with a pore at the left (east in
// a direct photograph) and a penumbral spot 120 px (about 45 degrees) to
// its right, far enough apart to be two groups.

#include "synthetic_disk.h"

namespace vorla::cli::test {

inline imaging::test::SyntheticDisk TwoGroupDisk() {
  imaging::test::SyntheticDisk s;
  s.Width = s.Height = 400;
  s.CentreX = 200.4;
  s.CentreY = 199.7;
  s.Radius = 170;
  s.Noise = 1.0;
  s.Blur = 0.7;
  s.Spots = {{140, 180, 3.0, 0.35}, {260, 185, 10.0, 0.8}, {260, 185, 4.0, 0.3}};
  return s;
}

}  // namespace vorla::cli::test
