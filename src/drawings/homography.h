// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plane-to-plane projective map of a photographed sheet: sheet
// millimetres to image pixels from four or more point correspondences, its
// inverse, and points mapped through it. Window-free.

#include <array>
#include <cstddef>

#include "imaging/circle_fit.h"

namespace vorla::drawings {

// A 3 x 3 matrix, rows first: (x', y', w') = H (x, y, 1), the point
// (x' / w', y' / w').
struct Homography {
  std::array<double, 9> H{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// The homography that takes `from[i]` to `to[i]` for n >= 4 points, in the
// least-squares sense of the algebraic error when n > 4. False when the
// points do not determine one (three of four on a line, so that the map
// found misses a pair; a point not finite).
bool HomographyFromPoints(const imaging::Point2* from, const imaging::Point2* to, std::size_t n,
                          Homography& out);

// The point (x, y) mapped; false when it maps to infinity.
bool MapPoint(const Homography& h, double x, double y, double& outX, double& outY);

// The inverse map; false for a singular matrix.
bool InvertHomography(const Homography& h, Homography& out);

}  // namespace vorla::drawings
