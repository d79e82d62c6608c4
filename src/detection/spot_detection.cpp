// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/spot_detection.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>
#include <optional>
#include <string>

#include "base/constants.h"
#include "detection/connected_runs.h"
#include "detection/feature_measure.h"
#include "detection/no_spot.h"
#include "imaging/pixel_to_sun.h"

namespace vorla::detection {
namespace {

// Processor time of the calling thread, milliseconds (POSIX
// CLOCK_THREAD_CPUTIME_ID): the cost of a step whatever else the machine runs.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double MsSince(double& t) {
  const double now = ThreadMs();
  const double ms = now - t;
  t = now;
  return ms;
}

// A small pore, MSH: about 5 arcsec across (a pixel of 2 arcsec, a disk
// 1000 pixels across, shows it as 5 pixels).
constexpr double kSmallPoreMsh = 4.0;

// How far from the seed pixel GrowFeature looks for the darkest pixel to
// start from, pixels: a click a little beside a small spot still finds it.
constexpr std::int32_t kSeedSearchPx = 2;

}  // namespace

// ---------------------------------------------------------------- detection

// Dark features after the quiet Sun: a pixel belongs to a feature when its
// contrast (intensity / quiet Sun) is below the penumbral threshold
// min(0.9, 1 - 5 sigma), sigma the noise of the contrast, so that a
// spotless noisy disk gives nothing; to an umbra below 0.6. Fixed
// fractions of the quiet Sun as the boundaries of penumbra and umbra are
// the method of Chapman & Groisman (Solar Physics 91, 45, 1984) and of the
// catalogues after them (Zharkov et al., Solar Physics 228, 377, 2005,
// compare 0.9 and 0.6 of the quiet Sun); the penumbral one here is raised
// with the noise. Features are the 8-connected regions of feature pixels;
// the umbrae inside a feature its 8-connected regions of umbral pixels,
// each of at least 3 pixels, counted one by one. A feature has a penumbra
// when the ring outside its umbrae is wider than what a blurred umbra's
// edge gives: the radius of its area (as a circle) exceeds that of its
// umbrae by at least max(2.5 px, 0.4 times the umbral radius); otherwise
// it is a pore (one spot, all of it umbra). Features smaller than 6 pixels
// (about 3 pixels across, the smallest the image resolves) or than the
// smallest area asked for are left out.
DetectionResult DetectSpots(const DetectionInput& input, const DetectionOptions& options) {
  DetectionResult result;
  result.HavePositions = input.HaveInstant;
  const imaging::ImageView& im = input.Image;
  const double cx = input.Disk.CentreX, cy = input.Disk.CentreY, rad = input.Disk.Radius;
  if (!im.Data || im.Width <= 0 || im.Height <= 0 || !(rad > 2) || !std::isfinite(cx) ||
      !std::isfinite(cy)) {
    result.Error = "no solar disk to search";
    return result;
  }
  double clock = ThreadMs();
  QuietSunModel& m = result.Model;
  const double edge = options.EdgeFraction;
  if (!FitQuietSun(im, input.Disk, edge, m)) {
    result.Error = "too little of the disk to model the quiet Sun";
    return result;
  }
  result.Timings.ModelMs = MsSince(clock);

  // One pass over the disk: the runs of feature and umbral pixels.
  std::vector<PixelRun> runs, umbraRuns;
  const auto width = static_cast<std::size_t>(im.Width);
  std::vector<float> contrast(width), value(width), factor(width);
  std::vector<float> gridRow(static_cast<std::size_t>(std::max(m.GridW, 2)));
  // The repaired rows above, at and below the row (the smoothing's three).
  std::vector<float> rows(3 * width);
  const float tp = static_cast<float>(m.PenumbraThreshold);
  const float tu = static_cast<float>(m.UmbraThreshold);
  const float rawScale = static_cast<float>(m.RawScale);
  const auto& p = m.Profile;
  const auto& s = m.Surface;
  const int y0 = std::max(0, static_cast<int>(std::ceil(cy - edge * rad)));
  const int y1 = std::min(im.Height - 1, static_cast<int>(std::floor(cy + edge * rad)));
  for (int y = y0; y <= y1; ++y) {
    const double Y = (cy - y) / rad;
    const double half2 = edge * edge - Y * Y;
    if (half2 < 0) continue;
    const double half = std::sqrt(half2) * rad;
    const int x0 = std::max(0, static_cast<int>(std::ceil(cx - half)));
    const int x1 = std::min(im.Width - 1, static_cast<int>(std::floor(cx + half)));
    if (x1 < x0) continue;
    // The values the masks read along the row.
    const bool intact = m.MissingRows.empty() && m.MissingColumns.empty();
    float* repaired = value.data();
    const float* row = !m.Smoothed && intact ? im.Row(y) : repaired;
    if (!m.Smoothed) {
      if (!intact) RepairedRow(im, m, y, x0, x1, repaired);
    } else {
      const int a0 = std::max(0, x0 - 1), a1 = std::min(im.Width - 1, x1 + 1);
      float* r[3];
      for (int k = 0; k < 3; ++k) {
        r[k] = rows.data() + static_cast<std::size_t>(k) * width;
        RepairedRow(im, m, std::clamp(y - 1 + k, 0, im.Height - 1), a0, a1, r[k]);
      }
      for (int x = x0; x <= x1; ++x) {
        const int l = std::max(0, x - 1), h = std::min(im.Width - 1, x + 1);
        const float sum = (r[0][l] + 2 * r[0][x] + r[0][h]) +
                          2 * (r[1][l] + 2 * r[1][x] + r[1][h]) + (r[2][l] + 2 * r[2][x] + r[2][h]);
        const float smooth = sum * (1.0f / 16.0f);
        repaired[x] = std::isfinite(smooth) ? std::min(smooth, r[1][x] * rawScale) : r[1][x];
      }
    }
    // The correction by position angle along the row: the grid's two rows
    // about y interpolated, then linearly between the nodes (the
    // arithmetic of QuietSunAt).
    if (m.Grid.empty()) {
      std::fill(factor.begin() + x0, factor.begin() + x1 + 1, 1.0f);
    } else {
      const double gy = std::clamp((y - m.GridY0) / m.GridStep, 0.0, m.GridH - 1.000001);
      const auto j = static_cast<std::size_t>(gy);
      const float fy = static_cast<float>(gy - static_cast<double>(j));
      const auto gw = static_cast<std::size_t>(m.GridW);
      const float* g0 = m.Grid.data() + j * gw;
      const float* g1 = g0 + gw;
      for (std::size_t i = 0; i < gw; ++i) gridRow[i] = (1 - fy) * g0[i] + fy * g1[i];
      // Cell by cell: linear in x between two nodes.
      const double invStep = 1.0 / m.GridStep;
      for (int x = x0; x <= x1;) {
        const double gx = (x - m.GridX0) * invStep;
        const int i = std::clamp(static_cast<int>(gx), 0, m.GridW - 2);
        const int end =
            std::clamp(static_cast<int>(std::ceil(m.GridX0 + (i + 1) * m.GridStep)) - 1, x, x1);
        const float a = gridRow[static_cast<std::size_t>(i)];
        const float d = gridRow[static_cast<std::size_t>(i) + 1] - a;
        const float f0 = static_cast<float>(gx - i), df = static_cast<float>(invStep);
        for (int k = x; k <= end; ++k) {
          factor[static_cast<std::size_t>(k)] = a + d * (f0 + static_cast<float>(k - x) * df);
        }
        x = end + 1;
      }
    }
    const float fy = static_cast<float>(Y), fy2 = fy * fy;
    const float s0 = static_cast<float>(s[0] + s[2] * Y + s[5] * Y * Y);
    const float s1 = static_cast<float>(s[1] + s[4] * Y);
    const float s2 = static_cast<float>(s[3]);
    const float p0 = static_cast<float>(p[0]), p1 = static_cast<float>(p[1]);
    const float p2 = static_cast<float>(p[2]), p3 = static_cast<float>(p[3]);
    const float inv = static_cast<float>(1.0 / rad), fcx = static_cast<float>(cx);
    // The quiet Sun along the row (a loop the compiler vectorises), then
    // the contrast of the pixels below the penumbral threshold only.
    float* c = contrast.data();
    const float* f = factor.data();
    for (int x = x0; x <= x1; ++x) {
      const float X = (static_cast<float>(x) - fcx) * inv;
      const float mu = std::sqrt(std::max(0.0f, 1.0f - X * X - fy2));
      c[x] = (p0 + mu * (p1 + mu * (p2 + mu * p3))) * (s0 + X * (s1 + X * s2)) * f[x];
    }
    // NaN (no data) compares false: never dark.
    const auto dark = [&](int x) { return row[x] < tp * c[x]; };
    for (int x = x0; x <= x1; ++x) {
      if (!dark(x)) continue;
      int e = x;
      while (e + 1 <= x1 && dark(e + 1)) ++e;
      runs.push_back(PixelRun{y, x, e});
      for (int u = x; u <= e; ++u) {
        if (!(row[u] < tu * c[u])) continue;
        int ue = u;
        while (ue + 1 <= e && row[ue + 1] < tu * c[ue + 1]) ++ue;
        umbraRuns.push_back(PixelRun{y, u, ue});
        u = ue;
      }
      x = e;
    }
  }

  result.Timings.ScanMs = MsSince(clock);
  std::int32_t featureCount = 0, umbraCount = 0;
  const std::vector<std::int32_t> label = LabelRuns(runs, featureCount);
  const std::vector<std::int32_t> umbraLabel = LabelRuns(umbraRuns, umbraCount);
  // The feature of each umbra: the feature run that holds its first run.
  std::vector<std::int32_t> umbraFeature(static_cast<std::size_t>(umbraCount), -1);
  for (std::size_t i = 0; i < umbraRuns.size(); ++i) {
    auto& uf = umbraFeature[static_cast<std::size_t>(umbraLabel[i])];
    if (uf >= 0) continue;
    const PixelRun& u = umbraRuns[i];
    auto it = std::upper_bound(
        runs.begin(), runs.end(), u,
        [](const PixelRun& a, const PixelRun& b) { return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0; });
    if (it != runs.begin()) {
      --it;
      if (it->Y == u.Y && it->X0 <= u.X0 && it->X1 >= u.X1) {
        uf = label[static_cast<std::size_t>(it - runs.begin())];
      }
    }
  }

  std::vector<FeaturePixels> acc(static_cast<std::size_t>(featureCount));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    FeaturePixels& a = acc[static_cast<std::size_t>(label[i])];
    a.Runs.push_back(runs[i]);
    a.Pixels += runs[i].X1 - runs[i].X0 + 1;
  }
  for (std::size_t i = 0; i < umbraRuns.size(); ++i) {
    const std::int32_t f = umbraFeature[static_cast<std::size_t>(umbraLabel[i])];
    if (f >= 0) acc[static_cast<std::size_t>(f)].UmbraRuns.push_back(umbraRuns[i]);
  }

  // On a coarse image the smallest feature the smoothed masks keep is
  // larger than a small pore; a region they leave smaller may be such a
  // pore or one core of a cluster, which the smoothing dilutes: it is read
  // again from the pixels as they stand.
  const double smallestMsh = m.MinFeaturePixels * 1e6 / (2.0 * kPi * rad * rad);
  const bool coarse = m.Smoothed && smallestMsh > kSmallPoreMsh;
  std::vector<DetectedFeature> kept;
  for (FeaturePixels& a : acc) {
    if (coarse && a.Pixels < m.MinFeaturePixels) GrowSmallCore(a, input, m, options);
    DetectedFeature f;
    if (!MeasureFeature(a, input, m, options, f)) continue;
    std::string why = WhyNoSpot(f, input);
    if (why.empty()) {
      kept.push_back(std::move(f));
    } else {
      result.Rejected.push_back(RejectedFeature{std::move(f), std::move(why)});
    }
  }
  JoinPenumbralFragments(kept, input, m, options);
  SetApartPatch(kept, rad, result.Rejected, result.Features);
  result.Timings.MeasureMs = MsSince(clock);
  Regroup(result, input, options, true);
  result.Timings.GroupMs = MsSince(clock);
  result.Ok = true;
  return result;
}

// Seeded region growing (Adams & Bischof, IEEE Trans. PAMI 16, 641, 1994)
// with the detection's contrast threshold as the membership test: from the
// darkest pixel within kSeedSearchPx of the seed, the 8-connected pixels of
// the disk (within EdgeFraction) whose contrast to the quiet Sun lies
// below the penumbral threshold, in order of discovery (a breadth-first
// flood, which for a fixed threshold gives the same region as the
// similarity order of the paper); the umbral ones among them below the
// umbral threshold. The region is measured by the detection's own code.
std::optional<DetectedFeature> GrowFeature(const DetectionInput& input, const QuietSunModel& model,
                                           const DetectionOptions& options, double x, double y,
                                           double maxAreaMsh) {
  const imaging::ImageView& im = input.Image;
  const double cx = input.Disk.CentreX, cy = input.Disk.CentreY, rad = input.Disk.Radius;
  if (!im.Data || im.Width <= 0 || im.Height <= 0 || !(rad > 2) || !std::isfinite(x) ||
      !std::isfinite(y)) {
    return std::nullopt;
  }
  const double edgeR = options.EdgeFraction * rad;
  const Evaluator ev{&input, &model};
  const auto inside = [&](std::int32_t px, std::int32_t py) {
    return px >= 0 && py >= 0 && px < im.Width && py < im.Height &&
           (px - cx) * (px - cx) + (py - cy) * (py - cy) <= edgeR * edgeR;
  };
  // The seed: the darkest pixel near the click.
  const auto x0 = static_cast<std::int32_t>(std::lround(x));
  const auto y0 = static_cast<std::int32_t>(std::lround(y));
  std::int32_t sx = -1, sy = -1;
  double darkest = model.PenumbraThreshold;
  for (std::int32_t dy = -kSeedSearchPx; dy <= kSeedSearchPx; ++dy) {
    for (std::int32_t dx = -kSeedSearchPx; dx <= kSeedSearchPx; ++dx) {
      if (!inside(x0 + dx, y0 + dy)) continue;
      const double c = ev.MaskContrast(x0 + dx, y0 + dy);
      if (c < darkest) darkest = c, sx = x0 + dx, sy = y0 + dy;
    }
  }
  if (sx < 0) return std::nullopt;  // not darker than the quiet Sun allows
  // The region may reach this many pixels (the area at mu = 1), in a
  // window wide enough for it as a strip.
  const double mshPerPixel = 1e6 / (2.0 * kPi * rad * rad);
  const auto maxPixels =
      static_cast<std::int64_t>(std::max(64.0, std::ceil(maxAreaMsh / mshPerPixel)));
  const auto half = static_cast<std::int32_t>(std::min<double>(
      std::max(im.Width, im.Height), std::ceil(4.0 * std::sqrt(static_cast<double>(maxPixels)))));
  const std::int32_t wx0 = sx - half, wy0 = sy - half, side = 2 * half + 1;
  std::vector<unsigned char> seen(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                                  0);
  const auto at = [&](std::int32_t px, std::int32_t py) -> unsigned char& {
    return seen[static_cast<std::size_t>(py - wy0) * static_cast<std::size_t>(side) +
                static_cast<std::size_t>(px - wx0)];
  };
  struct Pixel {
    std::int32_t X, Y;
  };
  std::vector<Pixel> region{{sx, sy}};
  at(sx, sy) = 1;
  for (std::size_t next = 0; next < region.size(); ++next) {
    const Pixel p = region[next];
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      for (std::int32_t dx = -1; dx <= 1; ++dx) {
        const std::int32_t nx = p.X + dx, ny = p.Y + dy;
        if (!inside(nx, ny)) continue;
        if (nx <= wx0 || ny <= wy0 || nx >= wx0 + side - 1 || ny >= wy0 + side - 1) {
          return std::nullopt;  // reaches the window's edge: far too large
        }
        unsigned char& s = at(nx, ny);
        if (s) continue;
        s = 1;
        if (!(ev.MaskContrast(nx, ny) < model.PenumbraThreshold)) continue;
        region.push_back({nx, ny});
        if (static_cast<std::int64_t>(region.size()) > maxPixels) return std::nullopt;
      }
    }
  }
  // Runs, as the scan makes them.
  std::sort(region.begin(), region.end(),
            [](const Pixel& a, const Pixel& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
  FeaturePixels pixels;
  pixels.Pixels = static_cast<std::int64_t>(region.size());
  const auto addRun = [](std::vector<PixelRun>& runs, const Pixel& p) {
    if (!runs.empty() && runs.back().Y == p.Y && runs.back().X1 + 1 == p.X) {
      runs.back().X1 = p.X;
    } else {
      runs.push_back(PixelRun{p.Y, p.X, p.X});
    }
  };
  for (const Pixel& p : region) {
    addRun(pixels.Runs, p);
    if (ev.MaskContrast(p.X, p.Y) < model.UmbraThreshold) addRun(pixels.UmbraRuns, p);
  }
  // Asked for by the user: kept whatever the smallest area of a detection.
  DetectionOptions asked = options;
  asked.MinAreaMsh = 0;
  DetectedFeature f;
  if (!MeasureFeature(pixels, input, model, asked, f)) return std::nullopt;
  return f;
}

}  // namespace vorla::detection
