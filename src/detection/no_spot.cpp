// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/no_spot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/constants.h"

namespace vorla::detection {
namespace {

// A straight edge counts from this many pixels and this share of the
// feature's extent across it.
constexpr std::int32_t kStraightEdgePx = 12;
constexpr double kStraightEdgeShare = 0.4;
// Lying along the limb: a centroid beyond this fraction of the radius and
// an extent in position angle beyond this, degrees. The largest group
// recorded, seen at the limb, spans some 13 degrees of position angle.
constexpr double kLimbRadius = 0.9;
constexpr double kLimbSpanDeg = 15.0;
constexpr const char* kStraightEdged = "straight-edged (a seam or a processing edge, not a spot)";
constexpr const char* kInsidePatch = "inside a straight-edged patch (a seam or a processing edge)";
// Pieces of a straight-edged patch lie this close to it: a share of its
// larger side.
constexpr double kPatchGap = 0.1;
// A ring: holes of at least this share of the filled outline.
constexpr double kHoleShare = 0.25;

}  // namespace

std::string WhyNoSpot(const DetectedFeature& f, const DetectionInput& in) {
  if (f.AreaMsh > kLargestSunspotGroupMsh) {
    return "larger than any sunspot group recorded (" +
           std::to_string(static_cast<long>(kLargestSunspotGroupMsh)) + " MSH)";
  }
  const std::vector<PixelRun>& runs = f.Runs;
  if (runs.empty()) return {};
  std::int32_t x0 = runs.front().X0, x1 = runs.front().X1;
  const std::int32_t y0 = runs.front().Y, y1 = runs.back().Y;
  std::int64_t pixels = 0;
  for (const PixelRun& r : runs) {
    x0 = std::min(x0, r.X0), x1 = std::max(x1, r.X1);
    pixels += r.X1 - r.X0 + 1;
  }
  const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  const imaging::ImageView& im = in.Image;
  // Straight edges: the left and right ends of the rows, the top and
  // bottom rows.
  {
    int straight = 0;
    // Longer, too, than the flat side of an ellipse of the feature's
    // extent as pixels show it (a spot foreshortened near the limb): the
    // rows (or columns) within a pixel of its widest, 2 b sqrt(2 a - 1) / a
    // for semi-axes a across the edge and b along it.
    const auto longEnough = [](std::int32_t n, std::int32_t extent, std::int32_t across) {
      const double a = 0.5 * across;  // a line one pixel wide: no flat side
      const double flat = extent * std::sqrt(std::max(0.0, 2.0 * a - 1.0)) / a;
      return n >= kStraightEdgePx && n >= kStraightEdgeShare * extent && n > flat;
    };
    for (const bool left : {true, false}) {
      std::int32_t best = 0, run = 0, prevY = -2, prevX = -1;
      for (std::size_t i = 0; i < runs.size();) {
        // The row's outermost pixel on this side.
        const std::int32_t y = runs[i].Y;
        std::int32_t edge = left ? runs[i].X0 : runs[i].X1;
        std::size_t j = i;
        while (j < runs.size() && runs[j].Y == y) {
          edge = left ? std::min(edge, runs[j].X0) : std::max(edge, runs[j].X1);
          ++j;
        }
        const bool onBorder = left ? edge == 0 : edge == im.Width - 1;
        run = (!onBorder && y == prevY + 1 && edge == prevX) ? run + 1 : 1;
        if (onBorder) run = 0;
        best = std::max(best, run);
        prevY = y, prevX = edge;
        i = j;
      }
      straight += longEnough(best, h, w) ? 1 : 0;
    }
    for (const std::int32_t y : {y0, y1}) {
      if (y == 0 || y == im.Height - 1) continue;
      std::int32_t longest = 0;
      for (const PixelRun& r : runs) {
        if (r.Y == y) longest = std::max(longest, r.X1 - r.X0 + 1);
      }
      straight += longEnough(longest, w, h) ? 1 : 0;
    }
    if (straight >= 2) return kStraightEdged;
  }
  // Along the limb.
  {
    const double cx = in.Disk.CentreX, cy = in.Disk.CentreY;
    if (std::hypot(f.XPx - cx, f.YPx - cy) > kLimbRadius * in.Disk.Radius) {
      const double centre = std::atan2(cy - f.YPx, f.XPx - cx);
      double lo = 0, hi = 0;
      for (const PixelRun& r : runs) {
        for (const std::int32_t x : {r.X0, r.X1}) {
          double d = std::atan2(cy - r.Y, x - cx) - centre;
          d = std::remainder(d, 2.0 * kPi);
          lo = std::min(lo, d), hi = std::max(hi, d);
        }
      }
      const double span = (hi - lo) * kDegPerRad;
      if (span > kLimbSpanDeg) {
        return "along the limb over " + std::to_string(static_cast<long>(std::lround(span))) +
               " degrees of position angle";
      }
    }
  }
  // A ring.
  if (pixels >= 12) {
    const std::int32_t W = w + 2, H = h + 2;
    std::vector<unsigned char> cell(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
    const auto at = [&](std::int32_t x, std::int32_t y) -> unsigned char& {
      return cell[static_cast<std::size_t>(y) * static_cast<std::size_t>(W) +
                  static_cast<std::size_t>(x)];
    };
    for (const PixelRun& r : runs) {
      for (std::int32_t x = r.X0; x <= r.X1; ++x) at(x - x0 + 1, r.Y - y0 + 1) = 1;
    }
    // 2: reached from outside.
    std::vector<std::int32_t> stack{0};
    at(0, 0) = 2;
    while (!stack.empty()) {
      const std::int32_t i = stack.back();
      stack.pop_back();
      const std::int32_t x = i % W, y = i / W;
      const std::int32_t nx[4] = {x - 1, x + 1, x, x};
      const std::int32_t ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= W || ny[k] >= H) continue;
        unsigned char& c = at(nx[k], ny[k]);
        if (c != 0) continue;
        c = 2;
        stack.push_back(ny[k] * W + nx[k]);
      }
    }
    std::int64_t holes = 0;
    for (const unsigned char c : cell) holes += c == 0 ? 1 : 0;
    if (static_cast<double>(holes) >= kHoleShare * static_cast<double>(holes + pixels)) {
      return "a ring, brighter inside than its edge (dust on the optics, not a spot)";
    }
  }
  return {};
}

void SetApartPatch(std::vector<DetectedFeature>& kept, double radiusPx,
                   std::vector<RejectedFeature>& rejected, std::vector<DetectedFeature>& features) {
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  int straight = 0;
  for (const RejectedFeature& no : rejected) {
    if (no.Reason.rfind(kStraightEdged, 0) != 0) continue;
    ++straight;
    for (const PixelRun& r : no.Feature.Runs) {
      bx0 = std::min<double>(bx0, r.X0), bx1 = std::max<double>(bx1, r.X1);
      by0 = std::min<double>(by0, r.Y), by1 = std::max<double>(by1, r.Y);
    }
  }
  const bool patch = straight >= 2 && (bx1 - bx0) * (by1 - by0) < 0.1 * kPi * radiusPx * radiusPx;
  // The patch: the box, grown by every piece near it.
  std::vector<bool> inPatch(kept.size(), false);
  for (bool grew = patch; grew;) {
    grew = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (inPatch[i] || kept[i].Runs.empty()) continue;
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const PixelRun& r : kept[i].Runs) {
        x0 = std::min<double>(x0, r.X0), x1 = std::max<double>(x1, r.X1);
        y0 = std::min<double>(y0, r.Y), y1 = std::max<double>(y1, r.Y);
      }
      const double gap = kPatchGap * std::max(bx1 - bx0, by1 - by0);
      if (x1 + gap < bx0 || x0 - gap > bx1 || y1 + gap < by0 || y0 - gap > by1) {
        continue;
      }
      inPatch[i] = true;
      grew = true;
      bx0 = std::min(bx0, x0), bx1 = std::max(bx1, x1);
      by0 = std::min(by0, y0), by1 = std::max(by1, y1);
    }
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (inPatch[i]) {
      rejected.push_back(RejectedFeature{std::move(kept[i]), kInsidePatch});
    } else {
      features.push_back(std::move(kept[i]));
    }
  }
}

}  // namespace vorla::detection
