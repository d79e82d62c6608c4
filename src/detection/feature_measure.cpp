// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/feature_measure.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"
#include "detection/connected_runs.h"
#include "imaging/pixel_to_sun.h"

namespace vorla::detection {

SolarParameters SunOrDefault(const DetectionInput& in) {
  if (in.HaveInstant) return in.Sun;
  SolarParameters s;
  s.DiamMin = 32;  // the mean apparent diameter: only mu depends on it
  return s;
}

double Evaluator::Contrast(std::int32_t x, std::int32_t y, float& mu) const {
  const double q = QuietSunAt(*M, In->Disk, x, y, mu);
  const float v = RepairedPixel(In->Image, *M, x, y);
  return std::isfinite(v) && q > 0 ? v / q : 1.0;
}

double Evaluator::MaskContrast(std::int32_t x, std::int32_t y) const {
  float mu = 1;
  const double q = QuietSunAt(*M, In->Disk, x, y, mu);
  const float v = MaskPixel(In->Image, *M, x, y);
  return std::isfinite(v) && q > 0 ? v / q : 1.0;
}

namespace {

// Width of the ring round a feature whose light counts in its area,
// pixels: the tail of a seeing blur of up to 2 pixels.
constexpr int kAreaRing = 4;

// The area of a feature of depth `level` (its penumbra's contrast, or a
// pore's darkest) in pixels at mu = 1, from the light it takes away: each
// pixel of the feature and of a ring `ring` pixels wide round it counts
// (1 - contrast) / (1 - level), at most 1, times 1 / mu. A blur keeps the
// light taken away, so the sum keeps the area of the feature before the
// blur, where a threshold would move the edge by a part of the blur's
// width (the partial-pixel estimate of area from a two-level model, as in
// the photometric sunspot areas of e.g. Steinegger et al., A&A 372, 2001).
double DeficitArea(const std::vector<PixelRun>& runs, double level, const Evaluator& ev,
                   double edgeRadiusPx, int ring) {
  std::int32_t x0 = runs.front().X0, x1 = x0, y0 = runs.front().Y, y1 = y0;
  for (const PixelRun& r : runs) {
    x0 = std::min(x0, r.X0), x1 = std::max(x1, r.X1);
    y0 = std::min(y0, r.Y), y1 = std::max(y1, r.Y);
  }
  x0 -= ring, x1 += ring, y0 -= ring, y1 += ring;
  const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  std::vector<unsigned char> near(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  // The feature dilated by a square of side 2 ring + 1: rows, then columns.
  for (const PixelRun& r : runs) {
    unsigned char* row = &near[static_cast<std::size_t>(r.Y - y0) * static_cast<std::size_t>(w)];
    for (std::int32_t x = r.X0 - ring; x <= r.X1 + ring; ++x) row[x - x0] = 1;
  }
  std::vector<unsigned char> col(static_cast<std::size_t>(h));
  for (std::int32_t x = 0; x < w; ++x) {
    for (std::int32_t y = 0; y < h; ++y)
      col[static_cast<std::size_t>(y)] = near[static_cast<std::size_t>(y * w + x)];
    for (std::int32_t y = 0; y < h; ++y) {
      if (!col[static_cast<std::size_t>(y)]) continue;
      for (std::int32_t k = std::max(0, y - ring); k <= std::min(h - 1, y + ring); ++k) {
        near[static_cast<std::size_t>(k * w + x)] = 1;
      }
    }
  }
  const imaging::ImageView& im = ev.In->Image;
  const double cx = ev.In->Disk.CentreX, cy = ev.In->Disk.CentreY;
  const double depth = 1.0 - level;
  double area = 0;
  for (std::int32_t y = std::max(0, y0); y <= std::min(im.Height - 1, y1); ++y) {
    for (std::int32_t x = std::max(0, x0); x <= std::min(im.Width - 1, x1); ++x) {
      if (!near[static_cast<std::size_t>((y - y0) * w + (x - x0))]) continue;
      if (std::hypot(x - cx, y - cy) > edgeRadiusPx) continue;
      float mu = 1;
      const double c = ev.Contrast(x, y, mu);
      area += std::min(1.0, (1.0 - c) / depth) / std::max(mu, 0.05f);
    }
  }
  return area;
}

// A feature's darkest pixel lies at least this many sigma (of the
// contrast the masks read) below the penumbral threshold.
constexpr double kSignificantDepth = 2.0;
// Or its darkest pixel as it stands this many sigma below the quiet Sun.
constexpr double kSignificantPixel = 8.0;

}  // namespace

// Measures one feature from its pixels (runs sorted by row, then x) as
// DetectSpots describes: its centroid, areas, umbrae, penumbra, position,
// shape and extent; the runs move into it. False when it is smaller than
// the smallest feature or area kept.
bool MeasureFeature(FeaturePixels& a, const DetectionInput& input, const QuietSunModel& m,
                    const DetectionOptions& options, DetectedFeature& f) {
  if (a.Pixels < m.MinFeaturePixels) return false;
  {
    // Too faint to tell from the granulation and the noise: its darkest
    // pixel as the masks read it less than two sigma below the threshold,
    // and its darkest pixel as it stands less than eight sigma below the
    // quiet Sun (a spot one pixel wide, which smoothing dilutes).
    const Evaluator ev{&input, &m};
    double darkestMask = 1, darkest = 1;
    for (const PixelRun& r : a.Runs) {
      for (std::int32_t x = r.X0; x <= r.X1; ++x) {
        float mu = 1;
        darkestMask = std::min(darkestMask, ev.MaskContrast(x, r.Y));
        darkest = std::min(darkest, ev.Contrast(x, r.Y, mu));
      }
    }
    if (darkestMask > m.PenumbraThreshold - kSignificantDepth * m.MaskSigma &&
        darkest > 1.0 - kSignificantPixel * m.NoiseSigma) {
      return false;
    }
  }
  const double cx = input.Disk.CentreX, cy = input.Disk.CentreY, rad = input.Disk.Radius;
  const double edge = options.EdgeFraction;
  const SolarParameters sun = SunOrDefault(input);
  const Evaluator ev{&input, &m};
  // MSH per pixel at mu = 1: a pixel's share of the hemisphere, 2 pi R^2.
  const double mshPerPixel = 1e6 / (2.0 * kPi * rad * rad);
  const double edgePx = edge * rad - 1.5;
  f = DetectedFeature{};
  double w = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, area = 0;
  for (const PixelRun& r : a.Runs) {
    for (std::int32_t x = r.X0; x <= r.X1; ++x) {
      float mu = 1;
      const double c = ev.Contrast(x, r.Y, mu);
      const double d = std::max(0.0, 1.0 - c);
      w += d;
      sx += d * x;
      sy += d * r.Y;
      area += 1.0 / std::max(mu, 0.05f);
      f.MinContrast = std::min(f.MinContrast, c);
    }
    for (const std::int32_t x : {r.X0, r.X1}) {
      if (std::hypot(x - cx, r.Y - cy) >= edgePx) f.Limb = true;
    }
  }
  f.XPx = w > 0 ? sx / w : a.Runs.front().X0;
  f.YPx = w > 0 ? sy / w : a.Runs.front().Y;
  for (const PixelRun& r : a.Runs) {
    for (std::int32_t x = r.X0; x <= r.X1; ++x) {
      const double dx = x - f.XPx, dy = r.Y - f.YPx;
      sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
  }
  // Umbrae: their own components, at least 3 pixels each.
  std::int32_t ucount = 0;
  double uarea = 0, ux = 0, uy = 0, upx = 0;
  if (!a.UmbraRuns.empty()) {
    std::sort(a.UmbraRuns.begin(), a.UmbraRuns.end(), [](const PixelRun& l, const PixelRun& r) {
      return l.Y != r.Y ? l.Y < r.Y : l.X0 < r.X0;
    });
    std::int32_t n = 0;
    const std::vector<std::int32_t> ul = LabelRuns(a.UmbraRuns, n);
    std::vector<std::int64_t> size(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < a.UmbraRuns.size(); ++i) {
      size[static_cast<std::size_t>(ul[i])] += a.UmbraRuns[i].X1 - a.UmbraRuns[i].X0 + 1;
    }
    for (std::int64_t sz : size) ucount += sz >= 3 ? 1 : 0;
    for (const PixelRun& r : a.UmbraRuns) {
      for (std::int32_t x = r.X0; x <= r.X1; ++x) {
        float mu = 1;
        ev.Contrast(x, r.Y, mu);
        uarea += 1.0 / std::max(mu, 0.05f);
        ux += x, uy += r.Y, upx += 1;
      }
    }
  }
  const double rf = std::sqrt(area / kPi), ru = std::sqrt(uarea / kPi);
  f.Penumbra = rf - ru >= std::max(2.5, 0.4 * ru);
  // The feature's depth: the median contrast of its penumbral pixels, or
  // a pore's darkest; its area from the light it takes away.
  double level = f.MinContrast;
  if (f.Penumbra) {
    std::vector<double> between;
    for (const PixelRun& r : a.Runs) {
      for (std::int32_t x = r.X0; x <= r.X1; ++x) {
        float mu = 1;
        const double c = ev.Contrast(x, r.Y, mu);
        if (c >= m.UmbraThreshold) between.push_back(c);
      }
    }
    if (!between.empty()) {
      const std::size_t k = between.size() * 3 / 10;
      std::nth_element(between.begin(), between.begin() + static_cast<std::ptrdiff_t>(k),
                       between.end());
      level = between[k];
    }
  }
  f.AreaMsh = area * mshPerPixel;
  if (level < m.PenumbraThreshold - 0.02) {
    // Less than half the pixels' own area: the surroundings are not the
    // flat quiet Sun the light's measure needs (near the limb of a noisy
    // picture); the pixels' area then stands.
    const double deficit = DeficitArea(a.Runs, level, ev, edge * rad, kAreaRing) * mshPerPixel;
    if (deficit >= 0.5 * f.AreaMsh) f.AreaMsh = deficit;
  }
  if (f.AreaMsh < options.MinAreaMsh) return false;
  if (f.Penumbra) {
    f.Umbrae = std::max<std::int32_t>(1, ucount);
    f.UmbraMsh = uarea * mshPerPixel;
  } else {
    f.Umbrae = 1;
    f.UmbraMsh = f.AreaMsh;
  }
  // Shape: the second moments, the radial axis stretched by 1 / mu.
  const imaging::PixelOnSun at =
      imaging::SunOfPixel(f.XPx, f.YPx, input.Disk, input.Orientation, sun);
  f.Mu = at.OnDisk ? at.Mu : 0;
  if (input.HaveInstant && at.OnDisk) {
    f.Latitude = at.Position.Latitude;
    f.Longitude = at.Position.Longitude;
    f.Cmd = at.CentralMeridianDeg;
  }
  {
    const double n = static_cast<double>(a.Pixels);
    double ex = f.XPx - cx, ey = f.YPx - cy;
    const double el = std::hypot(ex, ey);
    if (el > 1e-9)
      ex /= el, ey /= el;
    else
      ex = 1, ey = 0;
    const double vr = (ex * ex * sxx + 2 * ex * ey * sxy + ey * ey * syy) / n;
    const double vt = (ey * ey * sxx - 2 * ex * ey * sxy + ex * ex * syy) / n;
    const double mu = std::max(f.Mu, 0.05);
    const double lr = vr / (mu * mu), lt = vt;
    const double ratio = std::sqrt(std::max(lr, lt) / std::max(1e-9, std::min(lr, lt)));
    const double offset = upx > 0 ? std::hypot(ux / upx - f.XPx, uy / upx - f.YPx) : 0;
    f.Asymmetric = f.Umbrae > 1 || ratio > 1.5 || offset > rf / 3.0;
  }
  f.DiameterDeg = AreaDiameterDeg(f.AreaMsh);
  f.Runs = std::move(a.Runs);
  f.UmbraRuns = std::move(a.UmbraRuns);
  return true;
}

}  // namespace vorla::detection
