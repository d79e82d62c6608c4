// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/disk_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/constants.h"

namespace vorla::imaging {

namespace {

// Longest side of the block-averaged image the coarse search works on.
constexpr std::int32_t kSmallSide = 512;
constexpr std::int32_t kHistogramBins = 256;
constexpr std::int32_t kCoarseRays = 360;
constexpr std::int32_t kRansacRounds = 500;
// RANSAC's inliers lie within this many blocks of its circle.
constexpr double kRansacTolerance = 1.5;
// Full-resolution profiles across the limb: at most one every two pixels of
// the limb, between these counts.
constexpr std::int32_t kMinFineRays = 256;
constexpr std::int32_t kMaxFineRays = 2048;
// The first, wide pass needs fewer.
constexpr std::int32_t kFirstPassRays = 512;
constexpr double kFineStep = 0.5;  // pixels between samples along a profile
// Each sample is the mean of three at this distance across the profile (px).
constexpr double kTangentOffset = 1.0;
// Half the derivative's baseline, in samples (0.5 px at kFineStep 0.5), and
// on a blurred limb the most it may grow to.
constexpr std::size_t kDerivativeHalf = 1;
constexpr std::size_t kMaxDerivativeHalf = 8;
// A limb blurred by more than this (pixels) gets a final pass with a
// derivative as wide as the blur.
constexpr double kWideBlur = 1.0;
// Edge points weaker than this share of the median edge are not limb points.
constexpr double kWeakEdgeShare = 0.3;
// Half-width of the final profiles across the limb (px).
constexpr double kFinalHalfWindow = 6.0;
// Smallest residual scale of the robust fit at full resolution (px).
constexpr double kMinScale = 0.05;
constexpr std::int32_t kMinLimbPoints = 12;
// Largest RMS scatter of the limb points about the circle (pixels) for a
// limb; points of noise scatter over the profile's window.
constexpr double kMaxResidual = 2.0;
// The mean profile across the limb for the limb model: pixels inside and
// outside the fitted circle, sample spacing, and the blur the model starts
// from (pixels).
constexpr double kProfileInside = 12.0;
constexpr double kProfileOutside = 8.0;
// Profiles cut by a border without data sooner than this beyond the
// fitted circle (pixels) are left out of the mean profile.
constexpr double kLeastProfileOutside = 1.0;
constexpr double kProfileStep = 0.25;
constexpr double kStartBlur = 1.0;
constexpr std::int32_t kMinSmallSide = 8;
// The border between data and no data as the limb: a constant fill covers
// at least this share of the frame; the points' scale of residuals (the
// border is placed to half a pixel) and their largest RMS scatter (px);
// the share of points with no data on their outer side; at most this many
// points are fitted.
constexpr double kMinFillShare = 0.01;
constexpr double kBorderScale = 0.3;
constexpr double kMaxBorderResidual = 0.75;
constexpr double kMinOutwardShare = 0.9;
constexpr std::int32_t kMaxBorderPoints = 16384;
// A disk found against the sky inside the data's border is the limb when
// its radius is at least this share of the border's and this many pixels
// (of sky) short of it.
constexpr double kLeastInnerShare = 0.5;
constexpr double kLeastSkyRing = 1.5;
// And when there is sky between them: the median brightness just outside
// the limb differs from that just inside by at least this share of its
// difference from the disk's middle. A limb-darkened disk cut by the
// border, taken for a smaller one, has 0.1 or less there; a limb against
// the sky about 0.3 (the extreme limb's brightness) and more.
constexpr double kLeastSkyContrast = 0.2;
// Rays and radii of the rings compared, and the inner
// ring's reach (pixels inside the limb) and the middle's (radii).
constexpr std::int32_t kSkyRays = 180;
constexpr std::int32_t kRingRadii = 5;
constexpr double kInsideRing = 3.0;
constexpr double kMiddleFrom = 0.2, kMiddleTo = 0.5;
// A constant fill leaves the pixels on the data's side of its border lit:
// the faintest of them (this quantile) at least this share of the
// brightest (that quantile).
constexpr double kFillLowQuantile = 0.05;
constexpr double kFillHighQuantile = 0.9;
constexpr double kLeastFillEdge = 0.1;

bool Finite(float v) { return v == v && v - v == 0.0f; }

// Bilinear interpolation; NaN outside the pixel centres or next to a pixel
// without data.
inline float Sample(const float* data, std::int32_t w, std::int32_t h, std::int64_t stride,
                    double x, double y) {
  if (!(x >= 0.0 && y >= 0.0 && x <= w - 1 && y <= h - 1)) return kNoData;
  std::int32_t x0 = static_cast<std::int32_t>(x);
  std::int32_t y0 = static_cast<std::int32_t>(y);
  if (x0 >= w - 1) x0 = std::max(0, w - 2);
  if (y0 >= h - 1) y0 = std::max(0, h - 2);
  const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
  const float* r0 = data + static_cast<std::int64_t>(y0) * stride + x0;
  const float* r1 = h > 1 ? r0 + stride : r0;
  const std::int32_t dx = w > 1 ? 1 : 0;
  const float top = r0[0] + fx * (r0[dx] - r0[0]);
  const float bottom = r1[0] + fx * (r1[dx] - r1[0]);
  return top + fy * (bottom - top);  // NaN propagates
}

// Block means of f x f pixels, pixels without data left out (a block with
// none is without data). Sums columns row by row so that the inner loop
// runs along whole rows.
void Decimate(const ImageView& im, std::int32_t f, DiskFinderWorkspace& ws, std::int32_t& sw,
              std::int32_t& sh) {
  sw = (im.Width + f - 1) / f;
  sh = (im.Height + f - 1) / f;
  ws.Small.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
  ws.ColumnSum.resize(static_cast<std::size_t>(im.Width));
  ws.ColumnCount.resize(static_cast<std::size_t>(im.Width));
  float* sum = ws.ColumnSum.data();
  float* count = ws.ColumnCount.data();
  const std::int32_t w = im.Width;
  for (std::int32_t by = 0; by < sh; ++by) {
    std::fill(sum, sum + w, 0.0f);
    std::fill(count, count + w, 0.0f);
    const std::int32_t y1 = std::min(im.Height, (by + 1) * f);
    for (std::int32_t y = by * f; y < y1; ++y) {
      const float* row = im.Row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        const float v = row[x];
        const bool ok = v == v;
        sum[x] += ok ? v : 0.0f;
        count[x] += ok ? 1.0f : 0.0f;
      }
    }
    float* out = ws.Small.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(sw);
    for (std::int32_t bx = 0; bx < sw; ++bx) {
      const std::int32_t x1 = std::min(w, (bx + 1) * f);
      float s = 0, n = 0;
      for (std::int32_t x = bx * f; x < x1; ++x) {
        s += sum[x];
        n += count[x];
      }
      out[bx] = n > 0 ? s / n : kNoData;
    }
  }
}

// A row or a column of the reduced image is a line of missing data (a
// detector's dead row, a transmission's lost line) when at least
// kDeadLineShare of its pixels, and kDeadLineLeast or more, lie below
// kDeadLineDepth times the darker of their two neighbours across it, sky
// and disk alike: no limb or spot darkens a whole line of the frame so.
// Such a line is read as the mean of its neighbours, as a dead pixel is
// mended from its neighbours (the rows' and columns' interpolation of
// e.g. the SOHO/MDI pipeline); otherwise its steps would be the strongest
// edges the rays from the disk's middle meet.
constexpr double kDeadLineShare = 0.8;
constexpr std::int32_t kDeadLineLeast = 16;
constexpr float kDeadLineDepth = 0.5f;

void RepairDeadLines(std::vector<float>& small, std::int32_t w, std::int32_t h) {
  const auto at = [&](std::int32_t x, std::int32_t y) -> float& {
    return small[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                 static_cast<std::size_t>(x)];
  };
  // Rows (`rows` true) or columns: line k between k - 1 and k + 1.
  for (const bool rows : {true, false}) {
    const std::int32_t lines = rows ? h : w, along = rows ? w : h;
    for (std::int32_t k = 1; k + 1 < lines; ++k) {
      std::int32_t finite = 0, dark = 0;
      for (std::int32_t i = 0; i < along; ++i) {
        const float v = rows ? at(i, k) : at(k, i);
        const float a = rows ? at(i, k - 1) : at(k - 1, i);
        const float b = rows ? at(i, k + 1) : at(k + 1, i);
        if (!Finite(v) || !Finite(a) || !Finite(b)) continue;
        ++finite;
        dark += v < kDeadLineDepth * std::min(a, b) ? 1 : 0;
      }
      if (dark < kDeadLineLeast || dark < kDeadLineShare * finite) continue;
      for (std::int32_t i = 0; i < along; ++i) {
        float& v = rows ? at(i, k) : at(k, i);
        const float a = rows ? at(i, k - 1) : at(k - 1, i);
        const float b = rows ? at(i, k + 1) : at(k + 1, i);
        if (Finite(a) && Finite(b)) v = 0.5f * (a + b);
      }
    }
  }
}

// Otsu's threshold of the finite values of `v` (Otsu, IEEE Trans. SMC-9,
// 62, 1979): the level that maximises the between-class variance of a
// 256-bin histogram from the lowest to the highest value.
bool OtsuThreshold(const std::vector<float>& v, std::vector<std::int32_t>& hist, float& level) {
  float lo = 0, hi = 0;
  bool any = false;
  for (const float x : v) {
    if (!Finite(x)) continue;
    if (!any) {
      lo = hi = x;
      any = true;
    }
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (!any || !(hi > lo)) return false;
  hist.assign(kHistogramBins, 0);
  const double scale = kHistogramBins / (static_cast<double>(hi) - lo);
  if (!std::isfinite(scale)) return false;
  for (const float x : v) {
    if (!Finite(x)) continue;
    const auto b =
        std::min<std::int32_t>(kHistogramBins - 1, static_cast<std::int32_t>((x - lo) * scale));
    ++hist[static_cast<std::size_t>(b)];
  }
  double total = 0, sumAll = 0;
  for (std::int32_t i = 0; i < kHistogramBins; ++i) {
    total += hist[static_cast<std::size_t>(i)];
    sumAll += i * static_cast<double>(hist[static_cast<std::size_t>(i)]);
  }
  double w0 = 0, sum0 = 0, best = -1;
  std::int32_t bestBin = 0;
  for (std::int32_t i = 0; i < kHistogramBins - 1; ++i) {
    w0 += hist[static_cast<std::size_t>(i)];
    sum0 += i * static_cast<double>(hist[static_cast<std::size_t>(i)]);
    const double w1 = total - w0;
    if (w0 <= 0 || w1 <= 0) continue;
    const double m0 = sum0 / w0, m1 = (sumAll - sum0) / w1;
    const double between = w0 * w1 * (m0 - m1) * (m0 - m1);
    if (between > best) {
      best = between;
      bestBin = i;
    }
  }
  level = static_cast<float>(lo + (bestBin + 1) / scale);
  return true;
}

// Deterministic pseudo-random numbers for RANSAC (Knuth's MMIX LCG).
struct Lcg {
  std::uint64_t State = 0x2545F4914F6CDD1DULL;
  std::uint32_t Next(std::uint32_t n) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((State >> 33) % n);
  }
};

float MedianOf(std::vector<float>& v, std::size_t n) {
  if (n == 0) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n / 2),
                   v.begin() + static_cast<std::ptrdiff_t>(n));
  return v[n / 2];
}

// Coarse limb points on the block-averaged image: from `from`, along
// kCoarseRays rays to the frame edge or the first block without data, the
// place of the largest change of brightness. Points are in full-resolution
// pixels; returns their number.
std::size_t CoarseEdgePoints(DiskFinderWorkspace& ws, std::int32_t sw, std::int32_t sh,
                             std::int32_t f, Point2 from) {
  const float* small = ws.Small.data();
  const auto longest = static_cast<std::size_t>(std::hypot(sw, sh)) + 2;
  ws.Profile.resize(longest);
  ws.Points.resize(kCoarseRays);
  ws.Angles.resize(kCoarseRays);
  ws.Strength.resize(kCoarseRays);
  std::size_t n = 0;
  const double half = (f - 1) / 2.0;
  for (std::int32_t k = 0; k < kCoarseRays; ++k) {
    const double a = 2.0 * kPi * k / kCoarseRays;
    const double c = std::cos(a), s = std::sin(a);
    std::size_t m = 0;
    for (; m < longest; ++m) {
      const float v = Sample(small, sw, sh, sw, from.X + c * static_cast<double>(m),
                             from.Y + s * static_cast<double>(m));
      if (!Finite(v)) break;
      ws.Profile[m] = v;
    }
    if (m < 5) continue;
    float best = 0;
    std::size_t at = 0;
    for (std::size_t i = 1; i + 1 < m; ++i) {
      const float d = std::fabs(ws.Profile[i + 1] - ws.Profile[i - 1]);
      if (d > best) {
        best = d;
        at = i;
      }
    }
    if (at == 0 || !(best > 0)) continue;
    double t = static_cast<double>(at);
    if (at >= 2 && at + 2 < m) {
      const double y0 = std::fabs(ws.Profile[at] - ws.Profile[at - 2]);
      const double y1 = best;
      const double y2 = std::fabs(ws.Profile[at + 2] - ws.Profile[at]);
      const double den = y0 - 2 * y1 + y2;
      if (den < 0) t += std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5);
    }
    ws.Points[n] = Point2{(from.X + c * t) * f + half, (from.Y + s * t) * f + half};
    ws.Angles[n] = a;
    ws.Strength[n] = best;
    ++n;
  }
  return n;
}

// RANSAC circle through the coarse points: the circle of three random
// points that the most points (`bestCount`) lie within `tolerance` of.
bool RansacCircle(const std::vector<Point2>& points, std::size_t n, double tolerance,
                  double minRadius, double maxRadius, Circle& best, std::size_t& bestCount) {
  if (n < 3) return false;
  Lcg random;
  bestCount = 0;
  const auto count = static_cast<std::uint32_t>(n);
  for (std::int32_t round = 0; round < kRansacRounds; ++round) {
    const std::uint32_t i = random.Next(count), j = random.Next(count), k = random.Next(count);
    if (i == j || j == k || i == k) continue;
    Circle c;
    if (!CircleThroughThree(points[i], points[j], points[k], c)) continue;
    if (!(c.Radius >= minRadius && c.Radius <= maxRadius)) continue;
    // Inside the ring of radii r - tolerance .. r + tolerance, compared squared.
    const double inner = std::max(0.0, c.Radius - tolerance), outer = c.Radius + tolerance;
    const double inner2 = inner * inner, outer2 = outer * outer;
    std::size_t inliers = 0;
    for (std::size_t p = 0; p < n; ++p) {
      const double dx = points[p].X - c.CentreX, dy = points[p].Y - c.CentreY;
      const double d2 = dx * dx + dy * dy;
      inliers += (d2 >= inner2 && d2 <= outer2) ? 1 : 0;
    }
    if (inliers > bestCount) {
      bestCount = inliers;
      best = c;
    }
  }
  return bestCount >= 3;
}

// Limb points at full resolution along profiles across the limb of `disk`,
// `halfWindow` pixels inside and outside it: the gradient maximum of each
// profile to a fraction of a sample by a parabola through the three
// largest magnitudes. Profiles that leave the frame or touch a pixel
// without data are left out, as are weak edges. Returns the number of points.
std::size_t FineEdgePoints(const ImageView& im, const Circle& disk, double halfWindow,
                           std::int32_t maxRays, std::size_t derivativeHalf,
                           DiskFinderWorkspace& ws) {
  const std::int32_t rays = std::clamp(static_cast<std::int32_t>(2.0 * kPi * disk.Radius / 2.0),
                                       std::min(kMinFineRays, maxRays), maxRays);
  const auto samples = static_cast<std::size_t>(2.0 * halfWindow / kFineStep) + 1;
  ws.Profile.resize(samples);
  ws.Derivative.resize(samples);
  ws.Points.resize(static_cast<std::size_t>(rays));
  ws.Angles.resize(static_cast<std::size_t>(rays));
  ws.Strength.resize(static_cast<std::size_t>(rays));
  std::size_t n = 0;
  const float third = 1.0f / 3.0f;
  const std::size_t h = derivativeHalf;
  for (std::int32_t k = 0; k < rays; ++k) {
    const double a = 2.0 * kPi * k / rays;
    const double c = std::cos(a), s = std::sin(a);
    const double tx = -s * kTangentOffset, ty = c * kTangentOffset;
    // The profile ends early where it meets pixels without data beyond the
    // circle: a border of no data outside a band of sky.
    std::size_t m = samples;
    for (std::size_t j = 0; j < samples; ++j) {
      const double rho = disk.Radius - halfWindow + static_cast<double>(j) * kFineStep;
      const double x = disk.CentreX + rho * c, y = disk.CentreY + rho * s;
      const float v = Sample(im.Data, im.Width, im.Height, im.Stride, x - tx, y - ty) +
                      Sample(im.Data, im.Width, im.Height, im.Stride, x, y) +
                      Sample(im.Data, im.Width, im.Height, im.Stride, x + tx, y + ty);
      if (!Finite(v)) {
        m = rho > disk.Radius ? j : 0;
        break;
      }
      ws.Profile[j] = v * third;
    }
    if (m < 2 * h + 3) continue;
    float best = 0;
    std::size_t at = 0;
    for (std::size_t j = h; j + h < m; ++j) {
      const float d = std::fabs(ws.Profile[j + h] - ws.Profile[j - h]);
      ws.Derivative[j] = d;
      if (d > best) {
        best = d;
        at = j;
      }
    }
    // An edge at the end of the window is not placed reliably; on a profile
    // cut short by missing data, the edge must have ended before the cut
    // (the brightness levelled off), or it is the limb cut by the border.
    if (at < h + 1 || at + h + 1 >= m || !(best > 0)) continue;
    if (m < samples && !(std::fabs(ws.Profile[m - 1] - ws.Profile[m - 2]) <
                         kWeakEdgeShare * best / static_cast<float>(2 * h))) {
      continue;
    }
    const double y0 = ws.Derivative[at - 1], y1 = best, y2 = ws.Derivative[at + 1];
    const double den = y0 - 2 * y1 + y2;
    double t = static_cast<double>(at);
    if (den < 0) t += std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5);
    const double rho = disk.Radius - halfWindow + t * kFineStep;
    ws.Points[n] = Point2{disk.CentreX + rho * c, disk.CentreY + rho * s};
    ws.Angles[n] = a;
    ws.Strength[n] = best;
    ++n;
  }
  return n;
}

// Keeps the points whose edge is at least kWeakEdgeShare of the median
// edge; returns their number (moved to the front).
std::size_t DropWeakEdges(DiskFinderWorkspace& ws, std::size_t n) {
  if (n == 0) return 0;
  // Median on a copy kept in the derivative buffer.
  ws.Derivative.resize(std::max(ws.Derivative.size(), n));
  std::copy(ws.Strength.begin(), ws.Strength.begin() + static_cast<std::ptrdiff_t>(n),
            ws.Derivative.begin());
  const float limit = static_cast<float>(kWeakEdgeShare) * MedianOf(ws.Derivative, n);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (ws.Strength[i] >= limit) {
      ws.Points[kept] = ws.Points[i];
      ws.Angles[kept] = ws.Angles[i];
      ws.Strength[kept] = ws.Strength[i];
      ++kept;
    }
  }
  return kept;
}

// Keeps the points within `tolerance` of the circle; returns their number
// (moved to the front).
std::size_t NearCircle(DiskFinderWorkspace& ws, std::size_t n, const Circle& c, double tolerance) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = std::hypot(ws.Points[i].X - c.CentreX, ws.Points[i].Y - c.CentreY);
    if (std::fabs(d - c.Radius) <= tolerance) {
      ws.Points[kept] = ws.Points[i];
      ws.Angles[kept] = ws.Angles[i];
      ws.Strength[kept] = ws.Strength[i];
      ++kept;
    }
  }
  return kept;
}

// The mean of the profiles across the limb of `disk` through the points
// the fit kept, from kProfileInside pixels inside to kProfileOutside
// outside, or less far out where a border without data cuts them: as far
// as at least half of them reach, over those that do (into
// ws.MeanProfile). Profiles that leave the frame or meet a pixel without
// data sooner are left out. Returns the number of profiles averaged.
std::size_t MeanLimbProfile(const ImageView& im, const Circle& disk, DiskFinderWorkspace& ws) {
  const auto samples =
      static_cast<std::size_t>((kProfileInside + kProfileOutside) / kProfileStep) + 1;
  const auto leastSamples =
      static_cast<std::size_t>((kProfileInside + kLeastProfileOutside) / kProfileStep) + 1;
  auto along = [&](double c, double s, std::size_t k) {
    const double rho = disk.Radius - kProfileInside + static_cast<double>(k) * kProfileStep;
    return Sample(im.Data, im.Width, im.Height, im.Stride, disk.CentreX + rho * c,
                  disk.CentreY + rho * s);
  };
  // How far each profile has data (a border without data may cut it beyond
  // the limb; one cut sooner is left out), and the length at least half of
  // them reach: the mean is taken over the same profiles at every sample.
  // The profiles that run their whole length are summed on the way; only
  // when fewer than half of them do are the others read again.
  ws.Scratch.resize(std::max(ws.Scratch.size(), ws.PointCount));
  ws.Profile.resize(std::max(ws.Profile.size(), samples));
  ws.Histogram.assign(samples + 1, 0);
  ws.MeanProfile.assign(samples, 0.0);
  std::size_t reaching = 0;
  for (std::size_t i = 0; i < ws.PointCount; ++i) {
    std::size_t k = 0;
    if (ws.Weights[i] > 0) {
      const double c = std::cos(ws.Angles[i]), s = std::sin(ws.Angles[i]);
      for (; k < samples; ++k) {
        ws.Profile[k] = along(c, s, k);
        if (!Finite(ws.Profile[k])) break;
      }
      if (k == samples) {
        for (std::size_t j = 0; j < samples; ++j) ws.MeanProfile[j] += ws.Profile[j];
      }
    }
    ws.Scratch[i] = static_cast<double>(k);
    if (k >= leastSamples) {
      ++ws.Histogram[k];
      ++reaching;
    }
  }
  std::size_t length = samples, counted = 0;
  for (; length >= leastSamples; --length) {
    counted += static_cast<std::size_t>(ws.Histogram[length]);
    if (2 * counted >= reaching) break;
  }
  std::size_t rays = static_cast<std::size_t>(ws.Histogram[samples]);
  if (length < samples) {
    ws.MeanProfile.assign(std::max(length, leastSamples), 0.0);
    rays = 0;
    for (std::size_t i = 0; i < ws.PointCount && reaching > 0; ++i) {
      if (ws.Scratch[i] < static_cast<double>(length)) continue;
      const double c = std::cos(ws.Angles[i]), s = std::sin(ws.Angles[i]);
      for (std::size_t k = 0; k < length; ++k) ws.MeanProfile[k] += along(c, s, k);
      ++rays;
    }
  }
  if (rays > 0) {
    for (double& v : ws.MeanProfile) v /= static_cast<double>(rays);
  }
  return rays;
}

bool RobustFit(DiskFinderWorkspace& ws, std::size_t n, double minScale, Circle& c, double& rms,
               std::int32_t& kept) {
  ws.Weights.resize(std::max(ws.Weights.size(), n));
  ws.Scratch.resize(std::max(ws.Scratch.size(), n));
  return FitCircleRobust(std::span<const Point2>(ws.Points.data(), n),
                         std::span<double>(ws.Weights.data(), n),
                         std::span<double>(ws.Scratch.data(), n), minScale, c, rms, kept);
}

// The passes at full resolution from `disk`: profiles `firstWindow`
// pixels either side with kFirstPassRays of them, then kFinalHalfWindow
// (widened by the derivative) with all, each followed by the robust fit;
// then the limb model on the mean profile sets the radius (`offset` added
// to the fitted one, `blur` the model's).
const char* FinePasses(const ImageView& image, double firstWindow, std::size_t derivativeHalf,
                       DiskFinderWorkspace& ws, Circle& disk, double& rms, std::int32_t& kept,
                       double& offset, double& blur) {
  const double widen = static_cast<double>(derivativeHalf - 1) * kFineStep;
  struct Pass {
    double HalfWindow;
    std::int32_t MaxRays;
  };
  std::size_t n = 0;
  for (const Pass pass :
       {Pass{firstWindow + widen, kFirstPassRays}, Pass{kFinalHalfWindow + widen, kMaxFineRays}}) {
    n = FineEdgePoints(image, disk, pass.HalfWindow, pass.MaxRays, derivativeHalf, ws);
    n = DropWeakEdges(ws, n);
    Circle next = disk;
    if (!RobustFit(ws, n, kMinScale, next, rms, kept)) return "no disk found: too few limb points";
    disk = next;
  }
  ws.PointCount = n;
  if (kept < kMinLimbPoints) return "no disk found: too few limb points";

  // The limb itself from the mean profile across it.
  if (MeanLimbProfile(image, disk, ws) >= static_cast<std::size_t>(kMinLimbPoints)) {
    double d = 0, b = kStartBlur;
    if (FitLimbProfile(ws.MeanProfile, -kProfileInside, kProfileStep, disk.Radius, ws.Limb, d, b)) {
      offset = d;
      blur = b;
      disk.Radius += d;
      for (std::size_t i = 0; i < n; ++i) {
        ws.Points[i].X += d * std::cos(ws.Angles[i]);
        ws.Points[i].Y += d * std::sin(ws.Angles[i]);
      }
    }
  }
  return nullptr;
}

// A pixel with data, or not: NaN, or the fill value when `useFill`.
inline bool HasData(float v, bool useFill, float fill) {
  return Finite(v) && !(useFill && v == fill);
}

// A float's bits made an integer that orders finite values as the floats
// do (-0 just below +0): the sign bit kept, the other bits of a negative
// value inverted. The same step turns such an integer back.
inline float FromOrderedBits(std::int32_t b) {
  b ^= (b >> 31) & 0x7fffffff;
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

// Pixels without data (NaN) anywhere, or else a constant fill of the pixels
// off the disk: the smallest value, when at least kMinFillShare of the
// pixels have exactly it. One pass over the image, row by row: whether the
// row is finite and its least value without a branch (so that the compiler
// vectorises it: finiteness from the exponent's bits, the minimum on the
// ordered bits above), then the values equal to the least so far counted.
void MissingOrFill(const ImageView& im, bool& anyMissing, bool& useFill, float& fill) {
  anyMissing = false;
  useFill = false;
  float lo = 0;
  std::int64_t count = 0;
  bool any = false;
  for (std::int32_t y = 0; y < im.Height; ++y) {
    const float* row = im.Row(y);
    std::int32_t notFinite = 0;
    std::int32_t least = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t x = 0; x < im.Width; ++x) {
      std::int32_t b;
      std::memcpy(&b, row + x, sizeof b);
      notFinite |= (b & 0x7f800000) == 0x7f800000 ? 1 : 0;
      const std::int32_t o = b ^ ((b >> 31) & 0x7fffffff);
      least = o < least ? o : least;
    }
    if (notFinite != 0) {
      anyMissing = true;
      return;
    }
    if (im.Width == 0) continue;
    const float rowLeast = FromOrderedBits(least);
    if (!any || rowLeast < lo) {
      lo = rowLeast;
      count = 0;
      any = true;
    }
    if (rowLeast == lo) {
      std::int64_t n = 0;
      for (std::int32_t x = 0; x < im.Width; ++x) n += row[x] == lo ? 1 : 0;
      count += n;
    }
  }
  fill = lo;
  useFill = any && static_cast<double>(count) >= kMinFillShare * static_cast<double>(im.Width) *
                                                     static_cast<double>(im.Height);
}

// The limb where there is no sky: archive images leave the pixels off the
// disk without data (NaN, BLANK) or fill them with a constant, so that the
// border between data and no data is the limb. Each pair of neighbouring
// pixels (along a row or a column) of which one has data and the other not
// gives the point half-way between their centres; the frame's edge gives
// none. The circle through them by the robust fit (quantisation to whole
// pixels averages out over the limb). Accepted only as a limb: points
// enough, a small scatter, and the pixels without data outside the circle
// for nearly every pair. Returns nullptr and the circle, or a reason.
const char* NoDataBorderFit(const ImageView& im, bool useFill, float fill, DiskFinderWorkspace& ws,
                            Circle& disk, double& rms, std::int32_t& kept) {
  std::size_t n = 0;
  std::size_t withData = 0;  // pixels with data
  ws.Points.clear();
  ws.Angles.clear();
  ws.Derivative.clear();
  for (std::int32_t y = 0; y < im.Height; ++y) {
    const float* row = im.Row(y);
    const float* below = y + 1 < im.Height ? im.Row(y + 1) : nullptr;
    for (std::int32_t x = 0; x < im.Width; ++x) {
      const bool here = HasData(row[x], useFill, fill);
      if (x + 1 < im.Width && here != HasData(row[x + 1], useFill, fill)) {
        ws.Points.push_back(Point2{x + 0.5, static_cast<double>(y)});
        ws.Angles.push_back(here ? 0.0 : kPi);  // direction towards no data
        if (useFill) ws.Derivative.push_back((here ? row[x] : row[x + 1]) - fill);
        ++n;
      }
      if (below != nullptr && here != HasData(below[x], useFill, fill)) {
        ws.Points.push_back(Point2{static_cast<double>(x), y + 0.5});
        ws.Angles.push_back(here ? 0.5 * kPi : -0.5 * kPi);
        if (useFill) ws.Derivative.push_back((here ? row[x] : below[x]) - fill);
        ++n;
      }
      withData += here ? 1 : 0;
    }
  }
  if (n < static_cast<std::size_t>(kMinLimbPoints) || withData == 0) {
    return "no disk found: too few limb points";
  }
  if (useFill) {
    // A fill cuts the limb at the pixels' centres: the pixels on the data's
    // side of it are all well lit. A flat, noiseless sky is no fill: the
    // limb's pixels above it hold any share of the disk's light, the
    // faintest a trace of it.
    auto& v = ws.Derivative;
    const auto low = static_cast<std::ptrdiff_t>(kFillLowQuantile * static_cast<double>(n));
    const auto high = static_cast<std::ptrdiff_t>(kFillHighQuantile * static_cast<double>(n));
    std::nth_element(v.begin(), v.begin() + low, v.begin() + static_cast<std::ptrdiff_t>(n));
    const float faint = v[static_cast<std::size_t>(low)];
    std::nth_element(v.begin(), v.begin() + high, v.begin() + static_cast<std::ptrdiff_t>(n));
    const float bright = v[static_cast<std::size_t>(high)];
    if (!(faint >= kLeastFillEdge * bright)) return "no disk found: a flat sky, not a fill";
  }
  if (n > static_cast<std::size_t>(kMaxBorderPoints)) {
    // Every k-th point: enough for the circle, bounded work.
    const std::size_t step = (n + kMaxBorderPoints - 1) / kMaxBorderPoints;
    std::size_t m = 0;
    for (std::size_t i = 0; i < n; i += step, ++m) {
      ws.Points[m] = ws.Points[i];
      ws.Angles[m] = ws.Angles[i];
    }
    n = m;
  }
  Circle start;
  double startRms = 0;
  if (!FitCircleToPoints(std::span<const Point2>(ws.Points.data(), n), start, startRms)) {
    return "no disk found: no circular limb";
  }
  disk = start;
  if (!RobustFit(ws, n, kBorderScale, disk, rms, kept)) return "no disk found: no circular limb";
  if (kept < kMinLimbPoints || !(rms <= kMaxBorderResidual) || !(disk.Radius >= 4.0)) {
    return "no disk found: no circular limb";
  }
  // The pixels without data lie outside the circle: the step from each
  // point towards them points away from the centre.
  std::size_t outward = 0, counted = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(ws.Weights[i] > 0)) continue;
    const double rx = ws.Points[i].X - disk.CentreX, ry = ws.Points[i].Y - disk.CentreY;
    outward += rx * std::cos(ws.Angles[i]) + ry * std::sin(ws.Angles[i]) > 0 ? 1 : 0;
    ++counted;
  }
  if (static_cast<double>(outward) < kMinOutwardShare * static_cast<double>(counted)) {
    return "no disk found: the edge of the data is not a limb";
  }
  // The angle of each point from the centre, as the other passes leave them.
  for (std::size_t i = 0; i < n; ++i) {
    ws.Angles[i] = std::atan2(ws.Points[i].Y - disk.CentreY, ws.Points[i].X - disk.CentreX);
  }
  ws.PointCount = n;
  return nullptr;
}

}  // namespace

namespace {

const char* FindDiskWithSky(const ImageView& image, DiskFit& out, DiskFinderWorkspace& ws) {
  if (image.Data == nullptr || image.Width < kMinSmallSide || image.Height < kMinSmallSide) {
    return "image too small to find a disk";
  }
  const std::int32_t longest = std::max(image.Width, image.Height);
  std::int32_t f = 0, sw = 0, sh = 0;
  BlockMean(image, ws, f, sw, sh);

  // Otsu's two classes: the disk is one of them, brighter than the sky in a
  // positive, darker in a negative. Rays from the centroid of each; the
  // disk is the circle that more of its rays' edges agree on.
  float level = 0;
  if (!OtsuThreshold(ws.Small, ws.Histogram, level)) return "no disk found: the image is flat";
  double sx[2] = {0, 0}, sy[2] = {0, 0}, area[2] = {0, 0};
  for (std::int32_t y = 0; y < sh; ++y) {
    const float* row = ws.Small.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sw);
    for (std::int32_t x = 0; x < sw; ++x) {
      if (!Finite(row[x])) continue;
      const int bright = row[x] >= level ? 1 : 0;
      sx[bright] += x;
      sy[bright] += y;
      area[bright] += 1;
    }
  }
  Circle disk;
  std::size_t bestInliers = 0;
  Point2 bestStart;
  for (const int cls : {1, 0}) {
    if (area[cls] < 3) continue;
    const Point2 start{sx[cls] / area[cls], sy[cls] / area[cls]};
    std::size_t n = DropWeakEdges(ws, CoarseEdgePoints(ws, sw, sh, f, start));
    Circle c;
    std::size_t inliers = 0;
    if (RansacCircle(ws.Points, n, kRansacTolerance * f, 4.0 * f, 2.0 * longest, c, inliers) &&
        inliers > bestInliers) {
      bestInliers = inliers;
      disk = c;
      bestStart = start;
    }
  }
  if (bestInliers == 0) return "no disk found: no limb in the image";
  std::size_t n = DropWeakEdges(ws, CoarseEdgePoints(ws, sw, sh, f, bestStart));
  // The robust fit from RANSAC's consensus set alone: where most rays meet
  // no limb (a disk mostly outside the frame), their edges would be the
  // majority the biweight's scale is taken from.
  n = NearCircle(ws, n, disk, kRansacTolerance * f);
  double rms = 0;
  std::int32_t kept = 0;
  if (!RobustFit(ws, n, 0.5 * f, disk, rms, kept)) return "no disk found: no circular limb";

  // Full resolution: a wide pass around the coarse circle with fewer
  // profiles, then a narrow one with all, then the limb model.
  double offset = 0, blur = kStartBlur;
  if (const char* why =
          FinePasses(image, 2.0 * f + 4.0, kDerivativeHalf, ws, disk, rms, kept, offset, blur)) {
    return why;
  }
  if (blur > kWideBlur) {
    // A soft limb: the gradient maximum found again with a derivative as
    // wide as the blur, which is less noisy there.
    const auto half =
        std::min(kMaxDerivativeHalf, static_cast<std::size_t>(std::lround(blur / kFineStep)));
    disk.Radius -= offset;  // back on the gradient maxima
    offset = 0;
    if (const char* why = FinePasses(image, kFinalHalfWindow + 2.0 * blur, half, ws, disk, rms,
                                     kept, offset, blur)) {
      return why;
    }
  }
  // Edge points of noise scatter over the whole window; a limb's do not.
  if (!(rms <= kMaxResidual)) return "no disk found: no sharp limb";
  out.Disk = disk;
  out.Residual = rms;
  out.LimbPoints = kept;
  return nullptr;
}

// Whether there is sky between the limb `c` found against it and the
// border of the data `border` outside it: the median brightness of the
// ring from 1 px beyond the limb to 0.5 px short of the border against
// those of the ring kInsideRing px inside the limb and of the disk's
// middle (kMiddleFrom to kMiddleTo radii), as kLeastSkyContrast says.
bool SkyBetween(const ImageView& im, const Circle& c, const Circle& border,
                DiskFinderWorkspace& ws) {
  auto median = [&](double from, double to) {
    ws.Profile.clear();
    for (std::int32_t k = 0; k < kSkyRays; ++k) {
      const double a = 2.0 * kPi * k / kSkyRays;
      const double cs = std::cos(a), sn = std::sin(a);
      for (std::int32_t j = 0; j < kRingRadii; ++j) {
        const double rho = from + (to - from) * j / (kRingRadii - 1);
        const float v = Sample(im.Data, im.Width, im.Height, im.Stride, c.CentreX + rho * cs,
                               c.CentreY + rho * sn);
        if (Finite(v)) ws.Profile.push_back(v);
      }
    }
    return ws.Profile.empty() || !(to >= from) ? kNoData : MedianOf(ws.Profile, ws.Profile.size());
  };
  const float outside = median(c.Radius + 1.0, border.Radius - 0.5);
  const float inside = median(c.Radius - kInsideRing, c.Radius - 1.0);
  const float middle = median(kMiddleFrom * c.Radius, kMiddleTo * c.Radius);
  const double step = static_cast<double>(inside) - outside;
  const double disk = static_cast<double>(middle) - outside;
  return std::isfinite(step) && std::isfinite(disk) && step * disk > 0 &&
         std::fabs(step) >= kLeastSkyContrast * std::fabs(disk);
}

// The disk against the sky or the border of the data, whichever is the limb.
const char* SkyOrBorder(const ImageView& image, DiskFit& out, DiskFinderWorkspace& ws) {
  DiskFit withSky;
  const char* why = FindDiskWithSky(image, withSky, ws);
  if (image.Data == nullptr || image.Width < kMinSmallSide || image.Height < kMinSmallSide) {
    return why;
  }
  // The border of the data may be the limb: pixels off the disk NaN (or
  // BLANK), or one constant fill.
  bool useFill = false, anyMissing = false;
  float fill = 0;
  MissingOrFill(image, anyMissing, useFill, fill);
  Circle border;
  double rms = 0;
  std::int32_t kept = 0;
  if ((anyMissing || useFill) && why == nullptr) {
    // A limb against the sky inside the border (the data reaching beyond
    // the limb) is kept: a circle well inside the border's and within it,
    // with sky between them.
    // Anything else the finder took for the disk where the data's border
    // is one (a sunspot seen as a dark disk, a limb cut short by a fill)
    // gives way to the border.
    if (NoDataBorderFit(image, useFill, fill, ws, border, rms, kept) != nullptr) {
      FindDiskWithSky(image, out, ws);  // the workspace's points again
      return nullptr;
    }
    const Circle& c = withSky.Disk;
    const double apart = std::hypot(c.CentreX - border.CentreX, c.CentreY - border.CentreY);
    if (c.Radius >= kLeastInnerShare * border.Radius && c.Radius <= border.Radius - kLeastSkyRing &&
        apart + c.Radius <= border.Radius && SkyBetween(image, c, border, ws)) {
      return FindDiskWithSky(image, out, ws);
    }
  } else if (why == nullptr) {
    out = withSky;
    return nullptr;
  } else if (!anyMissing && !useFill) {
    return why;
  } else if (NoDataBorderFit(image, useFill, fill, ws, border, rms, kept) != nullptr) {
    return why;
  }
  out.Disk = border;
  out.Residual = rms;
  out.LimbPoints = kept;
  return nullptr;
}

}  // namespace

const char* FindDisk(const ImageView& image, DiskFit& out, DiskFinderWorkspace& ws) {
  if (const char* why = SkyOrBorder(image, out, ws)) return why;
  if (!(out.Disk.Radius >= kLeastDiskRadiusPx)) return kTooSmallDisk;
  return nullptr;
}

void BlockMean(const ImageView& image, DiskFinderWorkspace& ws, std::int32_t& block,
               std::int32_t& width, std::int32_t& height) {
  const std::int32_t longest = std::max(image.Width, image.Height);
  block = std::max<std::int32_t>(1, (longest + kSmallSide - 1) / kSmallSide);
  Decimate(image, block, ws, width, height);
  RepairDeadLines(ws.Small, width, height);
}

const char* FindDisk(const ImageView& image, DiskFit& out) {
  DiskFinderWorkspace ws;
  return FindDisk(image, out, ws);
}

}  // namespace vorla::imaging
