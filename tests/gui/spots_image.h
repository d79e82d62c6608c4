// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture the Find Spots tests open: a 300 x 300 grey disk of radius
// 120 (limb darkening u = 0.6) centred at (150.2, 149.7) with a pore at
// the left, a spot with penumbra at the right and a pore at the top: three
// groups about 50 degrees apart, one spot each.

#include <QImage>
#include <cmath>

namespace vorla::test {

inline QImage SpotsImage() {
  QImage image(300, 300, QImage::Format_Grayscale8);
  struct Dark {
    double x, y, r, level;
  };
  const Dark darks[] = {
      {95, 152, 4.5, 0.35}, {205, 148, 10, 0.75}, {205, 148, 4, 0.4}, {150, 75, 4.5, 0.35}};
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      const double r = std::hypot(x - 150.2, y - 149.7) / 120.0;
      double v = 12;
      if (r < 1) {
        v = 210 * (1 - 0.6 * (1 - std::sqrt(1 - r * r)));
        for (const Dark& d : darks) {
          if (std::hypot(x - d.x, y - d.y) <= d.r) v *= d.level;
        }
      }
      image.scanLine(y)[x] = static_cast<uchar>(std::lround(v));
    }
  }
  return image;
}

}  // namespace vorla::test
