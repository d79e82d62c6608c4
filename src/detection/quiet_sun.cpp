// SPDX-License-Identifier: GPL-3.0-or-later
#include "detection/quiet_sun.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/constants.h"

namespace vorla::detection {
namespace {

// The rows y0..y1 of the image that cross the disk out to `edge` of its
// radius; empty (y1 < y0) when none does.
void DiskRows(const imaging::ImageView& im, const imaging::Circle& disk, double edge, int& y0,
              int& y1) {
  y0 = std::max(0, static_cast<int>(std::ceil(disk.CentreY - edge * disk.Radius)));
  y1 = std::min(im.Height - 1, static_cast<int>(std::floor(disk.CentreY + edge * disk.Radius)));
}

// The pixels x0..x1 of row y inside `edge` of the disk's radius, clipped
// to the image; false when the row only touches the circle or misses it.
bool DiskChord(const imaging::ImageView& im, const imaging::Circle& disk, double edge, int y,
               int& x0, int& x1) {
  const double Y = (disk.CentreY - y) / disk.Radius;
  const double half2 = edge * edge - Y * Y;
  if (half2 <= 0) return false;
  const double half = std::sqrt(half2) * disk.Radius;
  x0 = std::max(0, static_cast<int>(std::ceil(disk.CentreX - half)));
  x1 = std::min(im.Width - 1, static_cast<int>(std::floor(disk.CentreX + half)));
  return true;
}

// Solves the n x n system a x = b in place by Gaussian elimination with
// partial pivoting; false when it is singular.
template <std::size_t N>
bool SolveSmall(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
  for (std::size_t c = 0; c < N; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < N; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    }
    if (!(std::fabs(a[pivot][c]) > 1e-300)) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t r = c + 1; r < N; ++r) {
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < N; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = N; c-- > 0;) {
    double s = b[c];
    for (std::size_t k = c + 1; k < N; ++k) s -= a[c][k] * b[k];
    b[c] = s / a[c][c];
  }
  return true;
}

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  const std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
  return v[mid];
}

// The cosine of the heliocentric angle of a point at r disk radii from the
// centre in the orthographic projection (the parallax of the Sun's
// semi-diameter, a fraction of a degree, left out): the coordinate of the
// quiet Sun's profile. Positions and the reported mu of features come from
// the one conversion of a pixel to the Sun instead.
inline float OrthographicMu(float r2) { return std::sqrt(std::max(0.0f, 1.0f - r2)); }

double ProfileAt(const QuietSunModel& m, double mu) {
  return m.Profile[0] + mu * (m.Profile[1] + mu * (m.Profile[2] + mu * m.Profile[3]));
}

double SurfaceAt(const QuietSunModel& m, double x, double y) {
  const auto& s = m.Surface;
  return s[0] + s[1] * x + s[2] * y + s[3] * x * x + s[4] * x * y + s[5] * y * y;
}

bool Missing(const std::vector<std::int32_t>& lines, std::int32_t i) {
  return !lines.empty() && std::binary_search(lines.begin(), lines.end(), i);
}

// The nearest line on each side of `i` that is not missing, within 3
// lines and inside 0..n-1; -1 where there is none.
void GoodNeighbours(const std::vector<std::int32_t>& lines, std::int32_t i, std::int32_t n,
                    std::int32_t& before, std::int32_t& after) {
  before = after = -1;
  for (std::int32_t k = i - 1; k >= std::max(0, i - 3); --k) {
    if (!Missing(lines, k)) {
      before = k;
      break;
    }
  }
  for (std::int32_t k = i + 1; k <= std::min(n - 1, i + 3); ++k) {
    if (!Missing(lines, k)) {
      after = k;
      break;
    }
  }
}

float MeanOf(float a, float b, bool haveA, bool haveB) {
  if (haveA && haveB) return 0.5f * (a + b);
  if (haveA) return a;
  if (haveB) return b;
  return imaging::kNoData;
}

// A pixel with its missing column repaired (rows left as they are).
float ColumnRepaired(const imaging::ImageView& im, const QuietSunModel& m, std::int32_t x,
                     std::int32_t y) {
  if (!Missing(m.MissingColumns, x)) return im.Row(y)[x];
  std::int32_t a = -1, b = -1;
  GoodNeighbours(m.MissingColumns, x, im.Width, a, b);
  const float* row = im.Row(y);
  return MeanOf(a >= 0 ? row[a] : 0.0f, b >= 0 ? row[b] : 0.0f, a >= 0, b >= 0);
}

// ---------------------------------------------------------------- lines of missing data

// Pixels of the disk sampled for the scatter of the second difference.
constexpr double kLineSamples = 20000.0;
// A line is missing when its median ratio to its neighbours' mean lies
// this far below 1 (or 4 times the scatter of that median, when larger),
// or when a run of this many pixels lies kLineRunDrop below them.
constexpr double kLineMedianDrop = 0.03;
constexpr double kLineRunDrop = 0.2;
constexpr std::int32_t kLineRunPx = 16;
// A line's median from at most about this many of its pixels.
constexpr double kLineMedianSamples = 256.0;
// Every step-th pixel of a line is read: the step is the disk's diameter
// over this, at most kLineStepMax (half the shortest run).
constexpr double kLineStepDivisor = 512.0;
constexpr std::int32_t kLineStepMax = 8;

// The rows (transpose false) or columns (true) of the disk that hold a
// line of missing or damaged data one pixel wide: a line darker than both
// its neighbours along most of its chord (its median ratio to their mean
// clearly below 1), or along a run of at least 16 pixels and an eighth of
// the chord by more than 20 % (or 5 times the scatter of that ratio). A
// spot's edge is darker than only one of its neighbours, so it is never
// such a line. The ratio's scatter is the robust one of the second
// difference over the disk (1.4826 MAD, Rousseeuw & Croux 1993). More
// than 2 % of the lines (an interlaced or striped picture) is the image's
// nature, not damage: then none is reported.
std::vector<std::int32_t> FindMissingLines(const imaging::ImageView& im,
                                           const imaging::Circle& disk, double edge, bool columns) {
  const double cx = disk.CentreX, cy = disk.CentreY, rad = disk.Radius;
  const std::int32_t along = columns ? im.Height : im.Width;
  const std::int32_t across = columns ? im.Width : im.Height;
  const auto at = [&](std::int32_t line, std::int32_t pos) {
    return columns ? im.Row(pos)[line] : im.Row(line)[pos];
  };
  const double c = columns ? cx : cy, p = columns ? cy : cx;
  const std::int32_t l0 = std::max(1, static_cast<std::int32_t>(std::ceil(c - edge * rad)));
  const std::int32_t l1 =
      std::min(across - 2, static_cast<std::int32_t>(std::floor(c + edge * rad)));
  if (l1 < l0) return {};
  const auto chord = [&](std::int32_t line, std::int32_t& p0, std::int32_t& p1) {
    const double d = (line - c) / rad;
    const double half2 = edge * edge - d * d;
    if (half2 <= 0) return false;
    const double half = std::sqrt(half2) * rad;
    p0 = std::max(0, static_cast<std::int32_t>(std::ceil(p - half)));
    p1 = std::min(along - 1, static_cast<std::int32_t>(std::floor(p + half)));
    return p1 >= p0;
  };
  // The ratio of a pixel to its two neighbours' mean across the line; a
  // pixel without data between two with data counts as 0.
  const auto ratio = [&](std::int32_t line, std::int32_t pos, double& q) {
    const float a = at(line - 1, pos), b = at(line + 1, pos), v = at(line, pos);
    if (!std::isfinite(a) || !std::isfinite(b) || !(a + b > 0)) return false;
    q = std::isfinite(v) ? v / (0.5 * (a + b)) : 0.0;
    return true;
  };
  // The scatter of the ratio over a sample of the disk.
  const double area = kPi * rad * rad * edge * edge;
  const std::int32_t stride =
      std::max<std::int32_t>(1, static_cast<std::int32_t>(std::sqrt(area / kLineSamples)));
  std::vector<double> q;
  for (std::int32_t line = l0; line <= l1; line += stride) {
    std::int32_t p0 = 0, p1 = 0;
    if (!chord(line, p0, p1)) continue;
    for (std::int32_t pos = p0; pos <= p1; pos += stride) {
      double r = 0;
      if (ratio(line, pos, r)) q.push_back(r);
    }
  }
  if (q.size() < 100) return {};
  const double med = Median(q);
  for (double& v : q) v = std::fabs(v - med);
  const double sigma = kMadToSigma * Median(q);
  const double runDrop = std::max(kLineRunDrop, 5.0 * sigma);

  // Every line, every step-th pixel of it (a run of missing data 16
  // pixels long still shows as two), row by row in memory (a column's
  // pixels are the rows' neighbours): each line's longest dark run and
  // pixels counted, in pixels, and for its median at most about
  // kLineMedianSamples of its ratios.
  const auto lines = static_cast<std::size_t>(l1 - l0 + 1);
  const std::int32_t step =
      std::clamp(static_cast<std::int32_t>(2.0 * edge * rad / kLineStepDivisor), std::int32_t{1},
                 kLineStepMax);
  const std::int32_t every = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(2.0 * edge * rad / step / kLineMedianSamples));
  std::vector<std::int32_t> run(lines, 0), longest(lines, 0), count(lines, 0);
  std::vector<std::vector<float>> kept(lines);
  const auto add = [&](std::int32_t line, double r, bool valid) {
    const auto i = static_cast<std::size_t>(line - l0);
    if (!valid) {
      run[i] = 0;
      return;
    }
    if (count[i] % every == 0) kept[i].push_back(static_cast<float>(r));
    ++count[i];
    run[i] = r < 1.0 - runDrop ? run[i] + 1 : 0;
    longest[i] = std::max(longest[i], run[i]);
  };
  if (!columns) {
    for (std::int32_t line = l0; line <= l1; ++line) {
      std::int32_t p0 = 0, p1 = 0;
      if (!chord(line, p0, p1)) continue;
      const float* above = im.Row(line - 1);
      const float* row = im.Row(line);
      const float* below = im.Row(line + 1);
      for (std::int32_t pos = p0; pos <= p1; pos += step) {
        const float l = above[pos], h = below[pos], v = row[pos];
        const bool valid = std::isfinite(l) && std::isfinite(h) && l + h > 0;
        add(line, !valid ? 0.0 : std::isfinite(v) ? v / (0.5 * (l + h)) : 0.0, valid);
      }
    }
  } else {
    const std::int32_t y0 = std::max(0, static_cast<std::int32_t>(std::ceil(p - edge * rad)));
    const std::int32_t y1 =
        std::min(along - 1, static_cast<std::int32_t>(std::floor(p + edge * rad)));
    for (std::int32_t y = y0; y <= y1; y += step) {
      // The columns whose chord holds row y: the row's own chord.
      const double d = (y - p) / rad;
      const double half2 = edge * edge - d * d;
      if (half2 <= 0) continue;
      const double half = std::sqrt(half2) * rad;
      const std::int32_t x0 = std::max(l0, static_cast<std::int32_t>(std::ceil(c - half)));
      const std::int32_t x1 = std::min(l1, static_cast<std::int32_t>(std::floor(c + half)));
      const float* row = im.Row(y);
      for (std::int32_t x = x0; x <= x1; ++x) {
        const float l = row[x - 1], h = row[x + 1], v = row[x];
        const bool valid = std::isfinite(l) && std::isfinite(h) && l + h > 0;
        add(x, !valid ? 0.0 : std::isfinite(v) ? v / (0.5 * (l + h)) : 0.0, valid);
      }
    }
  }
  std::vector<std::int32_t> found;
  std::vector<double> sample;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::int32_t n = count[i] * step;
    if (n < kLineRunPx || kept[i].empty()) continue;
    sample.assign(kept[i].begin(), kept[i].end());
    const double lineMedian = Median(sample);
    const auto m = static_cast<double>(sample.size());
    const double medianDrop = std::max(kLineMedianDrop, 4.0 * 1.2533 * sigma / std::sqrt(m));
    if (lineMedian < 1.0 - medianDrop || longest[i] * step >= std::max(kLineRunPx, n / 8)) {
      found.push_back(l0 + static_cast<std::int32_t>(i));
    }
  }
  if (found.size() > std::max<std::size_t>(3, lines / 50)) found.clear();
  return found;
}

// ---------------------------------------------------------------- the correction by position angle

// Nodes of the correction's grid across the disk's diameter.
constexpr double kGridNodes = 256.0;

// The relative correction a1 t + a2 t^2 + a3 t^3 at position angle `deg`
// (counter-clockwise from +X) and t = 1 - mu, the sectors' coefficients
// interpolated linearly in angle between the sectors' centres.
double SectorCorrection(const QuietSunModel& m, double deg, double t) {
  const double width = 360.0 / kQuietSunSectors;
  double u = deg / width - 0.5;
  const double k = std::floor(u);
  const double f = u - k;
  const auto wrap = [](long i) {
    return static_cast<std::size_t>(((i % kQuietSunSectors) + kQuietSunSectors) % kQuietSunSectors);
  };
  const auto& a = m.Sectors[wrap(static_cast<long>(k))];
  const auto& b = m.Sectors[wrap(static_cast<long>(k) + 1)];
  double c = 0, tp = 1;
  for (std::size_t i = 0; i < 3; ++i) {
    tp *= t;
    c += ((1 - f) * a[i] + f * b[i]) * tp;
  }
  return c;
}

void BuildGrid(QuietSunModel& m, const imaging::Circle& disk) {
  const double rad = disk.Radius;
  m.GridStep = std::max(1.0, std::ceil(2.0 * rad / kGridNodes));
  m.GridX0 = disk.CentreX - rad - m.GridStep;
  m.GridY0 = disk.CentreY - rad - m.GridStep;
  m.GridW = static_cast<std::int32_t>(std::ceil((2.0 * rad + 2.0 * m.GridStep) / m.GridStep)) + 2;
  m.GridH = m.GridW;
  m.Grid.assign(static_cast<std::size_t>(m.GridW) * static_cast<std::size_t>(m.GridH), 1.0f);
  for (std::int32_t j = 0; j < m.GridH; ++j) {
    for (std::int32_t i = 0; i < m.GridW; ++i) {
      const double X = (m.GridX0 + i * m.GridStep - disk.CentreX) / rad;
      const double Y = (disk.CentreY - (m.GridY0 + j * m.GridStep)) / rad;
      const double r2 = X * X + Y * Y;
      const double t = 1.0 - std::sqrt(std::max(0.0, 1.0 - std::min(1.0, r2)));
      double deg = std::atan2(Y, X) * kDegPerRad;
      if (deg < 0) deg += 360.0;
      const double factor = 1.0 + SectorCorrection(m, deg, t);
      m.Grid[static_cast<std::size_t>(j) * static_cast<std::size_t>(m.GridW) +
             static_cast<std::size_t>(i)] = static_cast<float>(std::clamp(factor, 0.2, 5.0));
    }
  }
}

// Cells of the local background across the disk's diameter.
constexpr int kBackgroundCells = 16;
// Samples a cell needs for its own level.
constexpr std::size_t kCellSamples = 30;

// A cell's level of the contrast: the median, then the median of the
// values within 3 sigma of it (1.4826 MAD, at least 0.005), so that a
// spot covering less than half of the cell does not pull it. NaN with
// fewer than kCellSamples values. `near` is scratch.
double CellLevel(std::vector<double>& v, std::vector<double>& near) {
  if (v.size() < kCellSamples) return std::nan("");
  const double first = Median(v);
  near.clear();
  for (const double x : v) near.push_back(std::fabs(x - first));
  const double sigma = std::max(0.005, kMadToSigma * Median(near));
  near.clear();
  for (const double x : v) {
    if (std::fabs(x - first) <= 3.0 * sigma) near.push_back(x);
  }
  return near.empty() ? first : Median(near);
}

// The cells' levels (cells x cells, row by row, NaN where a cell has
// none) smoothed by a running median over the 3 x 3 cells round each
// (Tukey 1977), which keeps what is broader than one cell and drops what
// one cell alone sees, then multiplied into the grid, bilinearly between
// the cells' centres. Cells of side 2 R / cells from the disk's top left.
void MultiplyGridByCells(QuietSunModel& m, const imaging::Circle& disk, int cells,
                         const std::vector<double>& level) {
  const double cell = 2.0 * disk.Radius / cells;
  const double left = disk.CentreX - disk.Radius, top = disk.CentreY - disk.Radius;
  std::vector<double> smooth(level.size(), 1.0);
  std::vector<double> near;
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      near.clear();
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          const int a = i + di, b = j + dj;
          if (a < 0 || b < 0 || a >= cells || b >= cells) continue;
          const double l = level[static_cast<std::size_t>(b * cells + a)];
          if (std::isfinite(l)) near.push_back(l);
        }
      }
      if (near.size() >= 3) smooth[static_cast<std::size_t>(j * cells + i)] = Median(near);
    }
  }
  const auto at = [&](int i, int j) {
    i = std::clamp(i, 0, cells - 1);
    j = std::clamp(j, 0, cells - 1);
    return smooth[static_cast<std::size_t>(j * cells + i)];
  };
  for (std::int32_t gj = 0; gj < m.GridH; ++gj) {
    for (std::int32_t gi = 0; gi < m.GridW; ++gi) {
      const double u = (m.GridX0 + gi * m.GridStep - left) / cell - 0.5;
      const double w = (m.GridY0 + gj * m.GridStep - top) / cell - 0.5;
      const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(w));
      const double fu = u - i, fw = w - j;
      const double l = (1 - fw) * ((1 - fu) * at(i, j) + fu * at(i + 1, j)) +
                       fw * ((1 - fu) * at(i, j + 1) + fu * at(i + 1, j + 1));
      float& g = m.Grid[static_cast<std::size_t>(gj) * static_cast<std::size_t>(m.GridW) +
                        static_cast<std::size_t>(gi)];
      g = static_cast<float>(std::clamp(g * l, 0.2, 5.0));
    }
  }
}

// The local background: what the smooth model still leaves on scales of an
// eighth of the radius (thin cloud, a stacking's uneven light), as the
// level of the contrast in cells of that size (CellLevel), smoothed and
// multiplied into the grid (MultiplyGridByCells): a stitched tile or a
// large spot, which one cell alone sees, drops out; cloud stays.
template <typename SampleT>
void ApplyLocalBackground(QuietSunModel& m, const imaging::Circle& disk,
                          const std::vector<SampleT>& samples) {
  const double cell = 2.0 * disk.Radius / kBackgroundCells;
  const double left = disk.CentreX - disk.Radius, top = disk.CentreY - disk.Radius;
  constexpr auto kCells = static_cast<std::size_t>(kBackgroundCells * kBackgroundCells);
  std::vector<std::vector<double>> values(kCells);
  const auto cellOf = [&](double x, double y) {
    const int i = std::clamp(static_cast<int>((x - left) / cell), 0, kBackgroundCells - 1);
    const int j = std::clamp(static_cast<int>((y - top) / cell), 0, kBackgroundCells - 1);
    return static_cast<std::size_t>(j * kBackgroundCells + i);
  };
  for (const SampleT& s : samples) {
    float mu = 1;
    const double q = QuietSunAt(m, disk, s.Px, s.Py, mu);
    if (q > 0) values[cellOf(s.Px, s.Py)].push_back(s.Value / q);
  }
  std::vector<double> level(kCells, std::nan(""));
  std::vector<double> near;
  for (std::size_t c = 0; c < kCells; ++c) level[c] = CellLevel(values[c], near);
  MultiplyGridByCells(m, disk, kBackgroundCells, level);
}

// Robust fits of the correction per sector: Tukey's biweight (Beaton &
// Tukey, Technometrics 16, 147, 1974) of the samples' relative residual
// against a cubic in t = 1 - mu without a constant term (no correction at
// the centre), four rounds from none. A sector with too few samples, or
// whose fit is singular, keeps no correction.
struct Residual {
  float Deg, T, Value;
};

void FitSectors(QuietSunModel& m, const std::vector<Residual>& all) {
  std::vector<std::vector<Residual>> bySector(kQuietSunSectors);
  for (const Residual& r : all) {
    const auto k =
        std::min(kQuietSunSectors - 1, static_cast<int>(r.Deg / (360.0 / kQuietSunSectors)));
    bySector[static_cast<std::size_t>(k)].push_back(r);
  }
  std::vector<double> scratch;
  for (int k = 0; k < kQuietSunSectors; ++k) {
    const auto& rs = bySector[static_cast<std::size_t>(k)];
    std::array<double, 3> coef{};
    if (rs.size() < 50) {
      m.Sectors[static_cast<std::size_t>(k)] = coef;
      continue;
    }
    bool ok = true;
    for (int round = 0; round < 4 && ok; ++round) {
      const auto fitted = [&](const Residual& r) {
        return r.T * (coef[0] + r.T * (coef[1] + r.T * coef[2]));
      };
      scratch.clear();
      for (const Residual& r : rs) scratch.push_back(std::fabs(r.Value - fitted(r)));
      const double scale = std::max(1e-3, kMadToSigma * Median(scratch));
      std::array<std::array<double, 3>, 3> n{};
      std::array<double, 3> b{};
      for (const Residual& r : rs) {
        const double u = (r.Value - fitted(r)) / (kTukeyBiweightC * scale);
        if (std::fabs(u) >= 1) continue;
        const double w = (1 - u * u) * (1 - u * u);
        const std::array<double, 3> p{r.T, r.T * r.T, r.T * r.T * r.T};
        for (std::size_t i = 0; i < 3; ++i) {
          for (std::size_t j = 0; j < 3; ++j) n[i][j] += w * p[i] * p[j];
          b[i] += w * p[i] * r.Value;
        }
      }
      // A sector seen only near the centre (t small) fits no cubic.
      if (!(n[2][2] > 1e-6) || !SolveSmall(n, b)) {
        ok = false;
        break;
      }
      coef = b;
    }
    m.Sectors[static_cast<std::size_t>(k)] = ok ? coef : std::array<double, 3>{};
  }
  // A limb darker on one side changes slowly with position angle; what
  // only one sector sees (a stitched patch, a large group at the limb) is
  // not the quiet Sun. Each sector takes the fit, of itself and its two
  // neighbours, whose correction at t = 0.8 (mu = 0.6) is the median of
  // the three: a running median of width three (Tukey, Exploratory Data
  // Analysis, 1977), which keeps bands of three sectors and more.
  const auto at = [](const std::array<double, 3>& a) {
    constexpr double t = 0.8;
    return t * (a[0] + t * (a[1] + t * a[2]));
  };
  const auto fitted = m.Sectors;
  for (int k = 0; k < kQuietSunSectors; ++k) {
    const auto& a = fitted[static_cast<std::size_t>((k + kQuietSunSectors - 1) % kQuietSunSectors)];
    const auto& b = fitted[static_cast<std::size_t>(k)];
    const auto& c = fitted[static_cast<std::size_t>((k + 1) % kQuietSunSectors)];
    const double va = at(a), vb = at(b), vc = at(c);
    const auto& median = (va <= vb) == (vb <= vc) ? b : ((vb <= va) == (va <= vc) ? a : c);
    m.Sectors[static_cast<std::size_t>(k)] = median;
  }
}

// A smoothed image's masks also take a pixel this many sigma (its own
// scatter) below the quiet Sun: a spot one pixel wide, which the kernel
// dilutes, without the single pixels of noise a 5-sigma cut lets through.
constexpr double kRawSigmas = 7.0;

// The smoothed image's scatter below this share of one pixel's: noise
// the smoothing takes away (white noise: 0.375 for the 3 x 3 binomial).
constexpr double kSmoothingGain = 0.6;

struct Sample {
  std::int32_t Px, Py;
  float X, Y, Mu, Value;
};

// Pixels of the disk sampled for the quiet Sun: enough for the median of
// each of 40 bins of mu, for every sector's fit and for the noise to a
// percent, on any image size.
constexpr double kModelSamples = 40000.0;

// The scatter of `values` about their median, 1.4826 MAD.
double RobustSigma(std::vector<double>& values) {
  const double med = Median(values);
  for (double& v : values) v = std::fabs(v - med);
  return kMadToSigma * Median(values);
}

// Cells of the background under cloud across the disk's diameter (a
// sixteenth of the radius each); samples read per cell side.
constexpr int kCloudCells = 64;
constexpr double kCloudSamplesPerSide = 8.0;
// The background under cloud is kept when it takes the scatter of the
// contrast below this share of what it was.
constexpr double kCloudGain = 0.6;

// The background under thin cloud whose streaks are finer than the local
// background's cells: the level of the contrast in cells of a
// thirty-second of the disk's diameter from every few pixels of the disk
// (CellLevel), the pixels below the present threshold 1 - 5 sigma (the
// spots, as the model stands) left out, smoothed by the 3 x 3 running
// median and multiplied into the grid (MultiplyGridByCells): a streak two
// cells wide stays, a spot of one or two cells drops out. The two-pass
// background with the sources masked of source extraction (Bertin &
// Arnouts, A&AS 117, 393, 1996), on the contrast. Kept, and the new
// scatter of the contrast (1.4826 MAD of the model's samples) returned,
// when it takes that scatter below kCloudGain of what it was: cloud, not
// the pixels' noise or the granulation, which no cell follows. Else the
// grid is left as it was and 0 returned.
double ApplyCloudBackground(const imaging::ImageView& im, const imaging::Circle& disk, double edge,
                            const std::vector<Sample>& samples, QuietSunModel& m) {
  const double cx = disk.CentreX, cy = disk.CentreY, rad = disk.Radius;
  const double cell = 2.0 * rad / kCloudCells;
  const double left = cx - rad, top = cy - rad;
  const int step = std::max(1, static_cast<int>(cell / kCloudSamplesPerSide));
  const double below = 1.0 - 5.0 * m.NoiseSigma;
  constexpr auto kCells = static_cast<std::size_t>(kCloudCells * kCloudCells);
  // (cell, contrast) of every step-th pixel of the disk, then grouped by
  // cell (a counting sort).
  struct CellValue {
    std::uint32_t Cell;
    float Contrast;
  };
  std::vector<CellValue> read;
  read.reserve(static_cast<std::size_t>(kPi * rad * rad / (step * step)) + 4 * im.Height + 16);
  int y0 = 0, y1 = -1;
  DiskRows(im, disk, edge, y0, y1);
  for (int y = y0; y <= y1; y += step) {
    int x0 = 0, x1 = -1;
    if (!DiskChord(im, disk, edge, y, x0, x1)) continue;
    const int j = std::clamp(static_cast<int>((y - top) / cell), 0, kCloudCells - 1);
    for (int x = x0; x <= x1; x += step) {
      float mu = 1;
      const double q = QuietSunAt(m, disk, x, y, mu);
      const float v = RepairedPixel(im, m, x, y);
      if (!(q > 0) || !std::isfinite(v)) continue;
      const double c = v / q;
      if (c < below) continue;
      const int i = std::clamp(static_cast<int>((x - left) / cell), 0, kCloudCells - 1);
      read.push_back(
          CellValue{static_cast<std::uint32_t>(j * kCloudCells + i), static_cast<float>(c)});
    }
  }
  std::vector<std::size_t> start(kCells + 1, 0);
  for (const CellValue& r : read) ++start[r.Cell + 1];
  for (std::size_t c = 0; c < kCells; ++c) start[c + 1] += start[c];
  std::vector<float> byCell(read.size());
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const CellValue& r : read) byCell[next[r.Cell]++] = r.Contrast;
  }
  std::vector<double> level(kCells, std::nan("")), values, near;
  for (std::size_t c = 0; c < kCells; ++c) {
    values.assign(byCell.begin() + static_cast<std::ptrdiff_t>(start[c]),
                  byCell.begin() + static_cast<std::ptrdiff_t>(start[c + 1]));
    level[c] = CellLevel(values, near);
  }
  const std::vector<float> before = m.Grid;
  MultiplyGridByCells(m, disk, kCloudCells, level);
  values.clear();
  for (const Sample& s : samples) {
    float mu = 1;
    const double q = QuietSunAt(m, disk, s.Px, s.Py, mu);
    if (q > 0) values.push_back(s.Value / q);
  }
  const double sigma = values.size() >= 100 ? RobustSigma(values) : 0.0;
  if (std::isfinite(sigma) && sigma > 0 && sigma < kCloudGain * m.NoiseSigma) return sigma;
  m.Grid = before;
  return 0;
}

}  // namespace

// The quiet Sun's intensity I(X, Y) = P(mu) S(X, Y) (1 + C(angle, t)): a
// limb-darkening profile P, a cubic in mu, a smooth multiplicative surface
// S, a quadratic in the disk coordinates, for thin cloud and vignetting,
// and a correction C by position angle, a cubic in t = 1 - mu in each of
// 24 sectors, for a limb darker on one side (stacking, vignetting, a
// prism's or a filter's fall-off) that a quadratic surface cannot follow.
// The profile is fitted by least squares to the medians of the intensity
// in bins of mu (the median makes it robust against spots and faculae, as
// in the limb-darkening fits of e.g. Pierce & Slaughter, Solar Physics 51,
// 25, 1977, who fit polynomials in mu); the surface to the ratio intensity
// / profile and the sectors to what remains, both with Tukey's biweight
// (Beaton & Tukey, Technometrics 16, 147, 1974), so that spots and faculae
// do not pull them. The noise is the scatter of the contrast I / model
// from its median: 1.4826 times the median absolute deviation (Rousseeuw
// & Croux, JASA 88, 1993). When one pixel's noise is too large for the
// penumbral threshold of 0.9 at 5 sigma, the masks read the image smoothed
// by the 3 x 3 binomial kernel (the smallest smoothing that keeps a
// feature of 3 pixels) and their thresholds follow that image's noise.
bool FitQuietSun(const imaging::ImageView& im, const imaging::Circle& disk, double edge,
                 QuietSunModel& m) {
  const double cx = disk.CentreX, cy = disk.CentreY, rad = disk.Radius;
  m.MissingRows = FindMissingLines(im, disk, edge, false);
  m.MissingColumns = FindMissingLines(im, disk, edge, true);
  const double diskPixels = kPi * rad * rad * edge * edge;
  const int stride = std::max(1, static_cast<int>(std::sqrt(diskPixels / kModelSamples)));
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(diskPixels / (stride * stride)) + 16);
  int y0 = 0, y1 = -1;
  DiskRows(im, disk, edge, y0, y1);
  for (int y = y0; y <= y1; y += stride) {
    int x0 = 0, x1 = -1;
    if (!DiskChord(im, disk, edge, y, x0, x1)) continue;
    const double Y = (cy - y) / rad;
    for (int x = x0 + (y / stride) % stride; x <= x1; x += stride) {
      const float v = RepairedPixel(im, m, x, y);
      if (!std::isfinite(v)) continue;
      const double X = (x - cx) / rad;
      samples.push_back(Sample{x, y, static_cast<float>(X), static_cast<float>(Y),
                               OrthographicMu(static_cast<float>(X * X + Y * Y)), v});
    }
  }
  if (samples.size() < 200) return false;

  m.Surface = {1, 0, 0, 0, 0, 0};
  m.Sectors = {};
  m.Grid.clear();
  constexpr int kBins = 40;
  std::vector<std::vector<double>> bins(kBins);
  std::vector<double> ratio(samples.size());
  std::vector<double> scratch;
  for (int round = 0; round < 2; ++round) {
    // Profile: medians of I / S in bins of mu, then a weighted cubic fit.
    for (auto& b : bins) b.clear();
    double muMin = 1;
    for (const Sample& s : samples) muMin = std::min(muMin, static_cast<double>(s.Mu));
    const double binWidth = (1.0 - muMin) / kBins + 1e-12;
    for (const Sample& s : samples) {
      const int b = std::min(kBins - 1, static_cast<int>((s.Mu - muMin) / binWidth));
      bins[static_cast<std::size_t>(b)].push_back(s.Value / SurfaceAt(m, s.X, s.Y));
    }
    std::array<std::array<double, 4>, 4> a{};
    std::array<double, 4> rhs{};
    int used = 0;
    for (int b = 0; b < kBins; ++b) {
      auto& v = bins[static_cast<std::size_t>(b)];
      if (v.size() < 5) continue;
      const double mu = muMin + (b + 0.5) * binWidth;
      const double med = Median(v);
      const double w = static_cast<double>(v.size());
      const std::array<double, 4> p{1, mu, mu * mu, mu * mu * mu};
      for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] += w * p[i] * p[j];
        rhs[i] += w * p[i] * med;
      }
      ++used;
    }
    if (used < 4) {
      // Too narrow a range of mu for a cubic (a small disk): a constant.
      double sum = 0;
      for (const Sample& s : samples) sum += s.Value;
      m.Profile = {sum / static_cast<double>(samples.size()), 0, 0, 0};
    } else {
      if (!SolveSmall(a, rhs)) return false;
      m.Profile = rhs;
    }
    // Surface: biweight fit of I / P.
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const double p = ProfileAt(m, samples[i].Mu);
      ratio[i] = p > 0 ? samples[i].Value / p : 1.0;
    }
    std::array<double, 6> coef{1, 0, 0, 0, 0, 0};
    double scale = 0;
    for (int iter = 0; iter < 3; ++iter) {
      scratch.resize(samples.size());
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        const double f = coef[0] + coef[1] * s.X + coef[2] * s.Y + coef[3] * s.X * s.X +
                         coef[4] * s.X * s.Y + coef[5] * s.Y * s.Y;
        scratch[i] = std::fabs(ratio[i] - f);
      }
      scale = std::max(1e-4, kMadToSigma * Median(scratch));
      std::array<std::array<double, 6>, 6> n{};
      std::array<double, 6> r{};
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        const double f = coef[0] + coef[1] * s.X + coef[2] * s.Y + coef[3] * s.X * s.X +
                         coef[4] * s.X * s.Y + coef[5] * s.Y * s.Y;
        const double u = (ratio[i] - f) / (kTukeyBiweightC * scale);
        if (std::fabs(u) >= 1) continue;
        const double w = (1 - u * u) * (1 - u * u);
        const std::array<double, 6> p{1, s.X, s.Y, s.X * s.X, s.X * s.Y, s.Y * s.Y};
        for (int j = 0; j < 6; ++j) {
          for (int k = 0; k < 6; ++k) n[j][k] += w * p[j] * p[k];
          r[j] += w * p[j] * ratio[i];
        }
      }
      if (!SolveSmall(n, r)) break;
      coef = r;
    }
    if (!(coef[0] > 0)) return false;
    for (double& c : m.Profile) c *= coef[0];
    for (int j = 0; j < 6; ++j) m.Surface[j] = coef[j] / coef[0];
  }
  if (!(ProfileAt(m, 1.0) > 0)) return false;

  // What the profile and the surface leave, by position angle.
  {
    std::vector<Residual> residuals;
    residuals.reserve(samples.size());
    for (const Sample& s : samples) {
      const double q = ProfileAt(m, s.Mu) * SurfaceAt(m, s.X, s.Y);
      if (!(q > 0)) continue;
      double deg = std::atan2(static_cast<double>(s.Y), static_cast<double>(s.X)) * kDegPerRad;
      if (deg < 0) deg += 360.0;
      residuals.push_back(
          Residual{static_cast<float>(deg), 1.0f - s.Mu, static_cast<float>(s.Value / q - 1.0)});
    }
    FitSectors(m, residuals);
    BuildGrid(m, disk);
  }
  ApplyLocalBackground(m, disk, samples);

  // Noise of one pixel's contrast, and of the smoothed image's.
  scratch.clear();
  for (const Sample& s : samples) {
    float mu = 1;
    const double q = QuietSunAt(m, disk, s.Px, s.Py, mu);
    if (q > 0) scratch.push_back(s.Value / q);
  }
  if (scratch.size() < 100) return false;
  m.NoiseSigma = RobustSigma(scratch);
  if (!std::isfinite(m.NoiseSigma)) return false;
  if (1.0 - 5.0 * m.NoiseSigma < 0.9) {
    // The scatter raises the threshold: when it is cloud finer than the
    // local background, a background that follows it takes it away.
    const double sigma = ApplyCloudBackground(im, disk, edge, samples, m);
    if (sigma > 0) m.NoiseSigma = sigma;
  }
  m.Smoothed = 1.0 - 5.0 * m.NoiseSigma < 0.9;
  m.MaskSigma = m.NoiseSigma;
  if (m.Smoothed) {
    m.RawScale = std::numeric_limits<double>::infinity();
    scratch.clear();
    for (const Sample& s : samples) {
      float mu = 1;
      const double q = QuietSunAt(m, disk, s.Px, s.Py, mu);
      const float v = MaskPixel(im, m, s.Px, s.Py);  // the smoothed value alone
      if (q > 0 && std::isfinite(v)) scratch.push_back(v / q);
    }
    if (scratch.size() >= 100) m.MaskSigma = RobustSigma(scratch);
    // Smoothing that takes away less than 40 % of the scatter finds
    // structure, not noise: the granulation a high-resolution image
    // resolves. Then the pixels as they are, with their own threshold.
    if (!(m.MaskSigma < kSmoothingGain * m.NoiseSigma)) {
      m.Smoothed = false;
      m.MaskSigma = m.NoiseSigma;
    }
  }
  m.PenumbraThreshold = std::min(0.9, 1.0 - 5.0 * m.MaskSigma);
  m.UmbraThreshold = std::min(0.6, m.PenumbraThreshold - 0.1);
  m.RawScale = m.Smoothed ? m.PenumbraThreshold / (1.0 - kRawSigmas * m.NoiseSigma) : 1.0;
  m.MinFeaturePixels = m.Smoothed ? 3 : 6;
  return true;
}

double QuietSunAt(const QuietSunModel& m, const imaging::Circle& disk, double x, double y,
                  float& mu) {
  const double X = (x - disk.CentreX) / disk.Radius;
  const double Y = (disk.CentreY - y) / disk.Radius;
  mu = OrthographicMu(static_cast<float>(X * X + Y * Y));
  double factor = 1.0;
  if (!m.Grid.empty()) {
    const double gx = std::clamp((x - m.GridX0) / m.GridStep, 0.0, m.GridW - 1.000001);
    const double gy = std::clamp((y - m.GridY0) / m.GridStep, 0.0, m.GridH - 1.000001);
    const auto i = static_cast<std::size_t>(gx), j = static_cast<std::size_t>(gy);
    const double fx = gx - static_cast<double>(i), fy = gy - static_cast<double>(j);
    const auto w = static_cast<std::size_t>(m.GridW);
    const float* g = m.Grid.data() + j * w + i;
    factor = (1 - fy) * ((1 - fx) * g[0] + fx * g[1]) + fy * ((1 - fx) * g[w] + fx * g[w + 1]);
  }
  return ProfileAt(m, mu) * SurfaceAt(m, X, Y) * factor;
}

float RepairedPixel(const imaging::ImageView& im, const QuietSunModel& m, std::int32_t x,
                    std::int32_t y) {
  if (!Missing(m.MissingRows, y)) return ColumnRepaired(im, m, x, y);
  std::int32_t a = -1, b = -1;
  GoodNeighbours(m.MissingRows, y, im.Height, a, b);
  return MeanOf(a >= 0 ? ColumnRepaired(im, m, x, a) : 0.0f,
                b >= 0 ? ColumnRepaired(im, m, x, b) : 0.0f, a >= 0, b >= 0);
}

float MaskPixel(const imaging::ImageView& im, const QuietSunModel& m, std::int32_t x,
                std::int32_t y) {
  const float centre = RepairedPixel(im, m, x, y);
  if (!m.Smoothed) return centre;
  // The 3 x 3 binomial kernel (1 2 1) x (1 2 1) / 16, edges clamped; a
  // neighbourhood with a pixel without data gives the pixel itself.
  float sum = 0;
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    const std::int32_t yy = std::clamp(y + dy, 0, im.Height - 1);
    const float wy = dy == 0 ? 2.0f : 1.0f;
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      const std::int32_t xx = std::clamp(x + dx, 0, im.Width - 1);
      const float wx = dx == 0 ? 2.0f : 1.0f;
      sum += wx * wy * RepairedPixel(im, m, xx, yy);
    }
  }
  sum *= 1.0f / 16.0f;
  return std::isfinite(sum) ? std::min(sum, centre * static_cast<float>(m.RawScale)) : centre;
}

void RepairedRow(const imaging::ImageView& im, const QuietSunModel& m, std::int32_t y,
                 std::int32_t x0, std::int32_t x1, float* out) {
  const auto copy = [&](std::int32_t from, float* to) {
    const float* row = im.Row(from);
    std::copy(row + x0, row + x1 + 1, to + x0);
  };
  if (!Missing(m.MissingRows, y)) {
    copy(y, out);
  } else {
    std::int32_t a = -1, b = -1;
    GoodNeighbours(m.MissingRows, y, im.Height, a, b);
    if (a < 0 && b < 0) {
      std::fill(out + x0, out + x1 + 1, imaging::kNoData);
    } else if (a < 0 || b < 0) {
      copy(a >= 0 ? a : b, out);
    } else {
      const float* ra = im.Row(a);
      const float* rb = im.Row(b);
      for (std::int32_t x = x0; x <= x1; ++x) out[x] = 0.5f * (ra[x] + rb[x]);
    }
  }
  for (const std::int32_t c : m.MissingColumns) {
    if (c < x0 || c > x1) continue;
    out[c] = RepairedPixel(im, m, c, y);
  }
}

}  // namespace vorla::detection
