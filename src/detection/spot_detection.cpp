// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/spot_detection.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>

#include "base/constants.h"
#include "imaging/pixel_to_sun.h"

namespace vorla::detection {
namespace {

// ---------------------------------------------------------------- connected runs

struct UnionFind {
  std::vector<std::int32_t> Parent;
  explicit UnionFind(std::size_t n) : Parent(n) { std::iota(Parent.begin(), Parent.end(), 0); }
  std::int32_t Find(std::int32_t a) {
    while (Parent[static_cast<std::size_t>(a)] != a) {
      Parent[static_cast<std::size_t>(a)] =
          Parent[static_cast<std::size_t>(Parent[static_cast<std::size_t>(a)])];
      a = Parent[static_cast<std::size_t>(a)];
    }
    return a;
  }
  void Join(std::int32_t a, std::int32_t b) {
    a = Find(a);
    b = Find(b);
    if (a != b) Parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
  }
};

// Connected components of runs (sorted by row, then x) with 8-connectivity,
// the run-length labelling of Rosenfeld & Pfaltz (J. ACM 13, 471, 1966) with
// a union-find of the runs. Returns the component of each run, numbered
// 0.. in order of their first run.
std::vector<std::int32_t> LabelRuns(const std::vector<PixelRun>& runs, std::int32_t& count) {
  UnionFind uf(runs.size());
  std::size_t prevBegin = 0, prevEnd = 0, cur = 0;
  while (cur < runs.size()) {
    const std::int32_t y = runs[cur].Y;
    std::size_t curEnd = cur;
    while (curEnd < runs.size() && runs[curEnd].Y == y) ++curEnd;
    if (prevEnd > prevBegin && runs[prevBegin].Y == y - 1) {
      std::size_t p = prevBegin;
      for (std::size_t c = cur; c < curEnd; ++c) {
        while (p < prevEnd && runs[p].X1 < runs[c].X0 - 1) ++p;
        for (std::size_t q = p; q < prevEnd && runs[q].X0 <= runs[c].X1 + 1; ++q) {
          uf.Join(static_cast<std::int32_t>(q), static_cast<std::int32_t>(c));
        }
      }
    }
    prevBegin = cur;
    prevEnd = curEnd;
    cur = curEnd;
  }
  std::vector<std::int32_t> label(runs.size(), -1);
  std::vector<std::int32_t> rootLabel(runs.size(), -1);
  count = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto root = static_cast<std::size_t>(uf.Find(static_cast<std::int32_t>(i)));
    if (rootLabel[root] < 0) rootLabel[root] = count++;
    label[i] = rootLabel[root];
  }
  return label;
}

// ---------------------------------------------------------------- geometry on the Sun

// Great-circle distance in degrees between two heliographic positions
// (the haversine form, Sinnott, Sky & Telescope 68, 159, 1984).
double AngularDistanceDeg(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = DegToRad(lat1), p2 = DegToRad(lat2);
  const double dl = DegToRad(lon2 - lon1);
  const double h = std::sin((p2 - p1) / 2) * std::sin((p2 - p1) / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kDegPerRad * std::asin(std::min(1.0, std::sqrt(h)));
}

double WrapDeg(double d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// Distance of two features for grouping. With the instant: on the sphere,
// the east-west separation counted half, sqrt((dEW / 2)^2 + dNS^2), because
// groups are elongated along the parallels (bipolar groups reach 10-20
// degrees in longitude and seldom 5 in latitude; McIntosh 1990). Without it:
// the distance on the disk in radii turned into degrees at the disk centre.
double GroupingDistance(const DetectedFeature& a, const DetectedFeature& b, bool sphere,
                        double radius) {
  if (sphere) {
    const double dNs = b.Latitude - a.Latitude;
    const double dEw = WrapDeg(b.Longitude - a.Longitude) *
                       std::cos(DegToRad(0.5 * (a.Latitude + b.Latitude)));
    return std::hypot(0.5 * dEw, dNs);
  }
  return std::hypot(b.XPx - a.XPx, b.YPx - a.YPx) / radius * kDegPerRad;
}

// Distance between two features in degrees: great circle with the instant,
// else on the disk in radii as degrees at the centre.
double FeatureDistance(const DetectedFeature& a, const DetectedFeature& b, bool sphere,
                       double radius) {
  if (sphere) return AngularDistanceDeg(a.Latitude, a.Longitude, b.Latitude, b.Longitude);
  return std::hypot(b.XPx - a.XPx, b.YPx - a.YPx) / radius * kDegPerRad;
}

// How far east a feature lies: -CMD with the instant, else the x of its
// point on the disk turned north up and east right (P taken as 0).
double EastCoordinate(const DetectedFeature& f, const DetectionInput& in, bool sphere) {
  if (sphere) return -f.Cmd;
  const DiskPoint p = ToNorthUpEastRight(imaging::DiskPointOfPixel(f.XPx, f.YPx, in.Disk),
                                         in.Orientation);
  return p.X;
}

SolarParameters SunOrDefault(const DetectionInput& in) {
  if (in.HaveInstant) return in.Sun;
  SolarParameters s;
  s.DiamMin = 32;  // the mean apparent diameter: only mu depends on it
  return s;
}

// ---------------------------------------------------------------- McIntosh class

// The McIntosh class of a group (McIntosh, Solar Physics 125, 251, 1990,
// table I), decided from the measured features:
// - first letter, the modified Zurich class: the group is unipolar when its
//   length (greatest distance between two features) is at most 3 degrees;
//   A unipolar without penumbra, H unipolar with penumbra; bipolar: its two
//   ends are the features west and east of the middle of its east-west
//   extent; B no penumbra, C penumbra at one end only, D, E, F penumbra at
//   both ends and the length at most 10, 10 to 15, above 15 degrees;
// - second letter, the penumbra of the largest spot (the largest feature
//   with a penumbra): x none (A, B); r rudimentary, taken as a penumbral
//   area below the umbral area (a narrow or incomplete ring); else s or a
//   when its north-south diameter (of the area as a circle) is at most 2.5
//   degrees, h or k above; a and k when asymmetric (more than one umbra,
//   or an outline more than 1.5 times longer than wide on the sphere, or
//   the umbra off the centre by more than a third of the radius);
// - third letter, the compactness: x for a unipolar group; between the
//   leader (the largest feature of the western end) and the follower (of
//   the eastern end): c when a feature there has a penumbra that is not
//   rudimentary, i when at least three spots lie there, o otherwise.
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

// ---------------------------------------------------------------- measuring one feature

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

// How far from the seed pixel GrowFeature looks for the darkest pixel to
// start from, pixels: a click a little beside a small spot still finds it.
constexpr std::int32_t kSeedSearchPx = 2;

// Width of the ring round a feature whose light counts in its area,
// pixels: the tail of a seeing blur of up to 2 pixels.
constexpr int kAreaRing = 4;

struct Evaluator {
  const DetectionInput* In;
  const QuietSunModel* M;
  // A pixel's contrast to the quiet Sun (its repaired value), 1 where
  // there is no data; mu of the pixel.
  double Contrast(std::int32_t x, std::int32_t y, float& mu) const {
    const double q = QuietSunAt(*M, In->Disk, x, y, mu);
    const float v = RepairedPixel(In->Image, *M, x, y);
    return std::isfinite(v) && q > 0 ? v / q : 1.0;
  }
  // The contrast the masks read (smoothed when the model says so).
  double MaskContrast(std::int32_t x, std::int32_t y) const {
    float mu = 1;
    const double q = QuietSunAt(*M, In->Disk, x, y, mu);
    const float v = MaskPixel(In->Image, *M, x, y);
    return std::isfinite(v) && q > 0 ? v / q : 1.0;
  }
};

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
    for (std::int32_t y = 0; y < h; ++y) col[static_cast<std::size_t>(y)] = near[static_cast<std::size_t>(y * w + x)];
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

// The pixels of one feature: its runs and its umbrae's, sorted by row.
struct FeaturePixels {
  std::vector<PixelRun> Runs, UmbraRuns;
  std::int64_t Pixels = 0;
};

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
  const imaging::PixelOnSun at = imaging::SunOfPixel(f.XPx, f.YPx, input.Disk, input.Orientation, sun);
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
    if (el > 1e-9) ex /= el, ey /= el; else ex = 1, ey = 0;
    const double vr = (ex * ex * sxx + 2 * ex * ey * sxy + ey * ey * syy) / n;
    const double vt = (ey * ey * sxx - 2 * ex * ey * sxy + ex * ex * syy) / n;
    const double mu = std::max(f.Mu, 0.05);
    const double lr = vr / (mu * mu), lt = vt;
    const double ratio = std::sqrt(std::max(lr, lt) / std::max(1e-9, std::min(lr, lt)));
    const double offset = upx > 0 ? std::hypot(ux / upx - f.XPx, uy / upx - f.YPx) : 0;
    f.Asymmetric = f.Umbrae > 1 || ratio > 1.5 || offset > rf / 3.0;
  }
  const double areaDeg2 = f.AreaMsh * 1e-6 * 2.0 * kPi * kDegPerRad * kDegPerRad;
  f.DiameterDeg = 2.0 * std::sqrt(areaDeg2 / kPi);
  f.Runs = std::move(a.Runs);
  f.UmbraRuns = std::move(a.UmbraRuns);
  return true;
}

// ---------------------------------------------------------------- regions that are no spots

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

// Why a measured feature cannot be a sunspot, or empty when it can be:
// larger than the largest group recorded; two or more straight
// axis-parallel edges (a stitching seam, a processing rectangle; edges on
// the image's border do not count, a disk cut by the frame cuts its spots
// too); along the limb over more than 15 degrees of position angle (a
// band the quiet Sun did not follow); or a ring whose inside, a quarter
// of its outline or more, is not dark (dust on the optics throws such
// rings; a spot's middle is its darkest part). The holes are the pixels
// of the bounding box the outside cannot reach (a flood fill, 4-connected
// as the feature is 8-connected).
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
    const auto longEnough = [](std::int32_t n, std::int32_t extent) {
      return n >= kStraightEdgePx && n >= kStraightEdgeShare * extent;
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
      straight += longEnough(best, h) ? 1 : 0;
    }
    for (const std::int32_t y : {y0, y1}) {
      if (y == 0 || y == im.Height - 1) continue;
      std::int32_t longest = 0;
      for (const PixelRun& r : runs) {
        if (r.Y == y) longest = std::max(longest, r.X1 - r.X0 + 1);
      }
      straight += longEnough(longest, w) ? 1 : 0;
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

}  // namespace

// ---------------------------------------------------------------- grouping and counting

WolfCounts CountWolf(const std::vector<SpotGroup>& groups, double k, bool hemispheres) {
  WolfCounts w;
  w.K = k;
  w.Hemispheres = hemispheres;
  w.Groups = static_cast<std::int32_t>(groups.size());
  for (const SpotGroup& g : groups) {
    w.Spots += g.Spots;
    if (hemispheres) {
      (g.North ? w.NorthGroups : w.SouthGroups) += 1;
      (g.North ? w.NorthSpots : w.SouthSpots) += g.Spots;
    }
  }
  // The relative sunspot number (Wolf, 1848; k the observer's factor).
  w.Wolf = k * (10.0 * w.Groups + w.Spots);
  return w;
}

void Regroup(DetectionResult& result, const DetectionInput& input,
             const DetectionOptions& options, bool regroup) {
  auto& fs = result.Features;
  const bool sphere = result.HavePositions;
  const double radius = input.Disk.Radius > 0 ? input.Disk.Radius : 1.0;
  const std::size_t n = fs.size();
  std::vector<std::int32_t> label(n, 0);
  if (regroup) {
    // Single linkage (Sneath, J. Gen. Microbiol. 17, 201, 1957): features
    // closer than the group distance are in one group, and so on by chains.
    UnionFind uf(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (GroupingDistance(fs[i], fs[j], sphere, radius) <= options.GroupDistanceDeg) {
          uf.Join(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
        }
      }
    }
    for (std::size_t i = 0; i < n; ++i) label[i] = uf.Find(static_cast<std::int32_t>(i));
  } else {
    for (std::size_t i = 0; i < n; ++i) label[i] = fs[i].Group;
  }
  // Groups by label; their centres; their order east to west.
  std::vector<std::int32_t> keys(label);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const SolarParameters sun = SunOrDefault(input);
  struct Draft {
    SpotGroup G;
    std::vector<std::size_t> Members;
    double East = 0;
  };
  std::vector<Draft> drafts(keys.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(
        std::lower_bound(keys.begin(), keys.end(), label[i]) - keys.begin());
    drafts[k].Members.push_back(i);
  }
  for (Draft& d : drafts) {
    SpotGroup& g = d.G;
    double w = 0, x = 0, y = 0;
    bool first = true;
    std::vector<const DetectedFeature*> members;
    std::vector<double> east;
    for (std::size_t i : d.Members) {
      const DetectedFeature& f = fs[i];
      const double a = std::max(f.AreaMsh, 1e-6);
      w += a;
      x += a * f.XPx;
      y += a * f.YPx;
      g.AreaMsh += f.AreaMsh;
      g.Spots += f.Umbrae;
      ++g.Features;
      members.push_back(&f);
      east.push_back(EastCoordinate(f, input, sphere));
      double bx0 = f.XPx, by0 = f.YPx, bx1 = f.XPx, by1 = f.YPx;
      for (const PixelRun& r : f.Runs) {
        bx0 = std::min(bx0, static_cast<double>(r.X0));
        bx1 = std::max(bx1, static_cast<double>(r.X1));
        by0 = std::min(by0, static_cast<double>(r.Y));
        by1 = std::max(by1, static_cast<double>(r.Y));
      }
      if (first) {
        g.MinX = bx0, g.MinY = by0, g.MaxX = bx1, g.MaxY = by1;
        first = false;
      } else {
        g.MinX = std::min(g.MinX, bx0), g.MinY = std::min(g.MinY, by0);
        g.MaxX = std::max(g.MaxX, bx1), g.MaxY = std::max(g.MaxY, by1);
      }
    }
    g.XPx = x / w;
    g.YPx = y / w;
    if (sphere) {
      const imaging::PixelOnSun s =
          imaging::SunOfPixel(g.XPx, g.YPx, input.Disk, input.Orientation, sun);
      if (s.OnDisk) {
        g.Latitude = s.Position.Latitude;
        g.Longitude = s.Position.Longitude;
        g.Cmd = s.CentralMeridianDeg;
      }
      g.North = g.Latitude >= 0;
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
      for (std::size_t j = i + 1; j < members.size(); ++j) {
        g.LengthDeg = std::max(g.LengthDeg, FeatureDistance(*members[i], *members[j], sphere, radius));
      }
    }
    g.Class = McIntoshClass(members, east, g.LengthDeg);
    d.East = sphere ? -g.Cmd
                    : ToNorthUpEastRight(imaging::DiskPointOfPixel(g.XPx, g.YPx, input.Disk),
                                         input.Orientation)
                          .X;
  }
  std::stable_sort(drafts.begin(), drafts.end(),
                   [](const Draft& a, const Draft& b) { return a.East > b.East; });
  std::vector<DetectedFeature> ordered;
  ordered.reserve(n);
  result.Groups.clear();
  for (std::size_t k = 0; k < drafts.size(); ++k) {
    Draft& d = drafts[k];
    d.G.Number = static_cast<std::int32_t>(k + 1);
    std::stable_sort(d.Members.begin(), d.Members.end(), [&](std::size_t a, std::size_t b) {
      return EastCoordinate(fs[a], input, sphere) > EastCoordinate(fs[b], input, sphere);
    });
    for (std::size_t i : d.Members) {
      ordered.push_back(std::move(fs[i]));
      ordered.back().Group = d.G.Number;
      ordered.back().Feature = static_cast<std::int32_t>(ordered.size());
    }
    result.Groups.push_back(std::move(d.G));
  }
  fs = std::move(ordered);
  result.Counts = CountWolf(result.Groups, options.K, sphere);
}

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
        const float sum = (r[0][l] + 2 * r[0][x] + r[0][h]) + 2 * (r[1][l] + 2 * r[1][x] + r[1][h]) +
                          (r[2][l] + 2 * r[2][x] + r[2][h]);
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
        const int end = std::clamp(
            static_cast<int>(std::ceil(m.GridX0 + (i + 1) * m.GridStep)) - 1, x, x1);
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
    auto it = std::upper_bound(runs.begin(), runs.end(), u, [](const PixelRun& a, const PixelRun& b) {
      return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0;
    });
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

  std::vector<DetectedFeature> kept;
  for (FeaturePixels& a : acc) {
    DetectedFeature f;
    if (!MeasureFeature(a, input, m, options, f)) continue;
    std::string why = WhyNoSpot(f, input);
    if (why.empty()) {
      kept.push_back(std::move(f));
    } else {
      result.Rejected.push_back(RejectedFeature{std::move(f), std::move(why)});
    }
  }
  // A patch with straight edges (a mosaic's misplaced tile) breaks up
  // into many dark pieces inside: those within the box its straight-edged
  // pieces span are the patch too.
  {
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    int straight = 0;
    for (const RejectedFeature& no : result.Rejected) {
      if (no.Reason.rfind(kStraightEdged, 0) != 0) continue;
      ++straight;
      for (const PixelRun& r : no.Feature.Runs) {
        bx0 = std::min<double>(bx0, r.X0), bx1 = std::max<double>(bx1, r.X1);
        by0 = std::min<double>(by0, r.Y), by1 = std::max<double>(by1, r.Y);
      }
    }
    const bool patch = straight >= 2 && (bx1 - bx0) * (by1 - by0) < 0.1 * kPi * rad * rad;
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
        result.Rejected.push_back(RejectedFeature{std::move(kept[i]), kInsidePatch});
      } else {
        result.Features.push_back(std::move(kept[i]));
      }
    }
  }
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
std::optional<DetectedFeature> GrowFeature(const DetectionInput& input,
                                           const QuietSunModel& model,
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
  std::vector<unsigned char> seen(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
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
