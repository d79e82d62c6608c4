// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawings/drawing_disk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "drawings/random.h"

namespace vorla::drawings {
namespace {

using imaging::Circle;
using imaging::ImageView;
using imaging::Point2;

// The reduced copy has at most this many pixels along its longer side.
constexpr std::int32_t kSmallSide = 700;
// Tiles of the reduced copy over which the paper's level is taken.
constexpr std::int32_t kPaperTile = 16;
// The paper's level: this quantile of a tile (ink and border cover less).
constexpr double kPaperQuantile = 0.8;
// A pixel is dark below paper - kDarkFraction (paper - black).
constexpr double kDarkFraction = 0.3;
// Half-width of the box about a dark pixel in which at most kThinShare of
// the pixels may be dark for it to belong to a line.
constexpr std::int32_t kThinBox = 3;
constexpr double kThinShare = 0.55;
// RANSAC: hypotheses, angles of the score, least score kept.
constexpr std::int32_t kHypotheses = 3000;
constexpr std::int32_t kScoreAngles = 360;
constexpr double kLeastCoverage = 0.5;
// The disk: the largest circle traced at least this share of the best.
constexpr double kShareOfBest = 0.8;
// Full resolution: profiles across the line, samples per pixel.
constexpr std::int32_t kProfiles = 720;
constexpr double kProfileStep = 0.5;
// The line must be darker than the paper by this share of the paper.
constexpr double kLeastLineContrast = 0.15;

// Bilinear sample at (x, y); NaN outside the image or without data.
float Sample(const ImageView& im, double x, double y) {
  if (!(x >= 0) || !(y >= 0) || x > im.Width - 1 || y > im.Height - 1) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  const auto x0 = std::min(static_cast<std::int32_t>(x), im.Width - 2);
  const auto y0 = std::min(static_cast<std::int32_t>(y), im.Height - 2);
  const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
  const float* r0 = im.Row(y0);
  const float* r1 = im.Row(y0 + 1);
  const float a = r0[x0] + fx * (r0[x0 + 1] - r0[x0]);
  const float b = r1[x0] + fx * (r1[x0 + 1] - r1[x0]);
  return a + fy * (b - a);
}

float Quantile(std::vector<float>& v, double q) {
  if (v.empty()) return std::numeric_limits<float>::quiet_NaN();
  const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Minimum of each block x block block (NaN where a block has no data): a
// line thinner than a block keeps its darkness.
void BlockMinimum(const ImageView& im, std::int32_t block, std::int32_t sw, std::int32_t sh,
                  std::vector<float>& small) {
  small.assign(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh),
               std::numeric_limits<float>::infinity());
  for (std::int32_t y = 0; y < im.Height; ++y) {
    float* out = small.data() + static_cast<std::size_t>(y / block) * static_cast<std::size_t>(sw);
    const float* row = im.Row(y);
    for (std::int32_t x = 0; x < im.Width; ++x) {
      const float v = row[x];
      float& m = out[x / block];
      if (v < m) m = v;  // NaN never is
    }
  }
  for (float& v : small) {
    if (std::isinf(v)) v = std::numeric_limits<float>::quiet_NaN();
  }
}

struct Hypothesis {
  Circle C;
  double Coverage = 0;
};

}  // namespace

const char* FindDrawingDisk(const ImageView& im, DrawingDisk& out, DrawingDiskWorkspace& ws) {
  out = DrawingDisk{};
  if (im.Data == nullptr || im.Width < 16 || im.Height < 16) return "image too small";
  const std::int32_t longer = std::max(im.Width, im.Height);
  const std::int32_t block = std::max(1, (longer + kSmallSide - 1) / kSmallSide);
  const std::int32_t sw = (im.Width + block - 1) / block;
  const std::int32_t sh = (im.Height + block - 1) / block;
  BlockMinimum(im, block, sw, sh, ws.Small);
  const auto at = [sw](std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x);
  };

  // Black: the darkest pixels of the sheet; paper: per tile, the tiles
  // that ink or the border fill taking their neighbours' paper.
  ws.Tile.clear();
  for (const float v : ws.Small) {
    if (std::isfinite(v)) ws.Tile.push_back(v);
  }
  if (ws.Tile.size() < 64) return "no data in the image";
  const float black = Quantile(ws.Tile, 0.005);
  const std::int32_t tw = (sw + kPaperTile - 1) / kPaperTile;
  const std::int32_t th = (sh + kPaperTile - 1) / kPaperTile;
  std::vector<float> tiles(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
  for (std::int32_t ty = 0; ty < th; ++ty) {
    for (std::int32_t tx = 0; tx < tw; ++tx) {
      ws.Tile.clear();
      for (std::int32_t y = ty * kPaperTile; y < std::min(sh, (ty + 1) * kPaperTile); ++y) {
        for (std::int32_t x = tx * kPaperTile; x < std::min(sw, (tx + 1) * kPaperTile); ++x) {
          const float v = ws.Small[at(x, y)];
          if (std::isfinite(v)) ws.Tile.push_back(v);
        }
      }
      tiles[static_cast<std::size_t>(ty * tw + tx)] =
          ws.Tile.empty() ? black : Quantile(ws.Tile, kPaperQuantile);
    }
  }
  ws.Paper.assign(tiles.size(), black);
  for (std::int32_t ty = 0; ty < th; ++ty) {
    for (std::int32_t tx = 0; tx < tw; ++tx) {
      float m = black;
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          const std::int32_t x = tx + dx, y = ty + dy;
          if (x >= 0 && y >= 0 && x < tw && y < th) {
            m = std::max(m, tiles[static_cast<std::size_t>(y * tw + x)]);
          }
        }
      }
      ws.Paper[static_cast<std::size_t>(ty * tw + tx)] = m;
    }
  }

  // Dark pixels, and those of lines.
  ws.Dark.assign(ws.Small.size(), 0);
  for (std::int32_t y = 0; y < sh; ++y) {
    for (std::int32_t x = 0; x < sw; ++x) {
      const float paper =
          ws.Paper[static_cast<std::size_t>((y / kPaperTile) * tw + x / kPaperTile)];
      const float v = ws.Small[at(x, y)];
      const float limit = paper - static_cast<float>(kDarkFraction) * (paper - black);
      ws.Dark[at(x, y)] = (paper > black && v < limit) ? 1 : 0;
    }
  }
  const std::size_t iw = static_cast<std::size_t>(sw) + 1;
  ws.Integral.assign(iw * (static_cast<std::size_t>(sh) + 1), 0);
  for (std::int32_t y = 0; y < sh; ++y) {
    std::int32_t run = 0;
    for (std::int32_t x = 0; x < sw; ++x) {
      run += ws.Dark[at(x, y)];
      ws.Integral[(static_cast<std::size_t>(y) + 1) * iw + static_cast<std::size_t>(x) + 1] =
          ws.Integral[static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x) + 1] + run;
    }
  }
  ws.Thin.assign(ws.Small.size(), 0);
  ws.Candidates.clear();
  for (std::int32_t y = 0; y < sh; ++y) {
    for (std::int32_t x = 0; x < sw; ++x) {
      if (!ws.Dark[at(x, y)]) continue;
      const auto x0 = static_cast<std::size_t>(std::max(0, x - kThinBox));
      const auto x1 = static_cast<std::size_t>(std::min(sw, x + kThinBox + 1));
      const auto y0 = static_cast<std::size_t>(std::max(0, y - kThinBox));
      const auto y1 = static_cast<std::size_t>(std::min(sh, y + kThinBox + 1));
      const std::int32_t n = ws.Integral[y1 * iw + x1] - ws.Integral[y0 * iw + x1] -
                             ws.Integral[y1 * iw + x0] + ws.Integral[y0 * iw + x0];
      const auto area = static_cast<double>((x1 - x0) * (y1 - y0));
      if (n <= kThinShare * area) {
        ws.Thin[at(x, y)] = 1;
        ws.Candidates.push_back(Point2{static_cast<double>(x), static_cast<double>(y)});
      }
    }
  }
  if (ws.Candidates.size() < 16) return "no drawn circle: no lines on the sheet";

  // Circles through three line pixels, scored by how much of them is drawn.
  std::array<double, kScoreAngles> cosA{}, sinA{};
  for (std::int32_t i = 0; i < kScoreAngles; ++i) {
    const double a = 2.0 * kPi * i / kScoreAngles;
    cosA[static_cast<std::size_t>(i)] = std::cos(a);
    sinA[static_cast<std::size_t>(i)] = std::sin(a);
  }
  const auto thinAt = [&](double x, double y) {
    const auto ix = static_cast<std::int32_t>(std::lround(x));
    const auto iy = static_cast<std::int32_t>(std::lround(y));
    return ix >= 0 && iy >= 0 && ix < sw && iy < sh && ws.Thin[at(ix, iy)] != 0;
  };
  const auto coverage = [&](const Circle& c) {
    std::int32_t hits = 0;
    for (std::int32_t i = 0; i < kScoreAngles; ++i) {
      const double ca = cosA[static_cast<std::size_t>(i)], sa = sinA[static_cast<std::size_t>(i)];
      for (const double d : {0.0, -1.0, 1.0}) {
        if (thinAt(c.CentreX + (c.Radius + d) * ca, c.CentreY + (c.Radius + d) * sa)) {
          ++hits;
          break;
        }
      }
      // Give up on a circle that misses most of its first quarter.
      if (i == kScoreAngles / 4 && hits < kLeastCoverage * 0.6 * i) return 0.0;
    }
    return static_cast<double>(hits) / kScoreAngles;
  };
  const double shorter = std::min(sw, sh);
  const double minSpread = 0.05 * shorter;
  SplitMix64 rng(0x5eed'd7a3'1e5ULL);
  const auto n = static_cast<std::uint64_t>(ws.Candidates.size());
  Hypothesis best;
  std::vector<Hypothesis> kept;
  for (std::int32_t it = 0; it < kHypotheses; ++it) {
    const Point2 a = ws.Candidates[rng.Next() % n];
    const Point2 b = ws.Candidates[rng.Next() % n];
    const Point2 c = ws.Candidates[rng.Next() % n];
    if (std::hypot(a.X - b.X, a.Y - b.Y) < minSpread ||
        std::hypot(a.X - c.X, a.Y - c.Y) < minSpread ||
        std::hypot(b.X - c.X, b.Y - c.Y) < minSpread) {
      continue;
    }
    Circle circle;
    if (!imaging::CircleThroughThree(a, b, c, circle)) continue;
    if (circle.Radius < 0.1 * shorter || circle.Radius > 0.75 * std::max(sw, sh) ||
        circle.CentreX < 0 || circle.CentreY < 0 || circle.CentreX > sw || circle.CentreY > sh) {
      continue;
    }
    const double cov = coverage(circle);
    if (cov < kLeastCoverage) continue;
    kept.push_back(Hypothesis{circle, cov});
    if (cov > best.Coverage) best = kept.back();
  }
  if (best.Coverage < kLeastCoverage) return "no drawn circle: no line runs round a disk";
  Hypothesis chosen = best;
  for (const Hypothesis& h : kept) {
    if (h.Coverage >= kShareOfBest * best.Coverage && h.C.Radius > chosen.C.Radius) chosen = h;
  }

  // Full resolution: the inner edge and the width of the line along radii.
  const double half = 0.5 * (block - 1);
  const double cx = chosen.C.CentreX * block + half, cy = chosen.C.CentreY * block + half;
  const double r0 = chosen.C.Radius * block;
  const double reach = 3.0 * block + 6.0;
  const auto steps = static_cast<std::int32_t>(2.0 * reach / kProfileStep) + 1;
  std::vector<float> profile(static_cast<std::size_t>(steps));
  ws.Points.clear();
  ws.Widths.clear();
  for (std::int32_t k = 0; k < kProfiles; ++k) {
    const double a = 2.0 * kPi * k / kProfiles;
    const double ca = std::cos(a), sa = std::sin(a);
    bool ok = true;
    for (std::int32_t i = 0; i < steps && ok; ++i) {
      const double s = r0 - reach + i * kProfileStep;
      profile[static_cast<std::size_t>(i)] = Sample(im, cx + s * ca, cy + s * sa);
      ok = std::isfinite(profile[static_cast<std::size_t>(i)]);
    }
    if (!ok) continue;
    // The paper inside: the median of the inner third; the line's darkest
    // within two blocks of the coarse circle.
    ws.Tile.assign(profile.begin(), profile.begin() + steps / 3);
    const float paper = Quantile(ws.Tile, 0.5);
    const auto lo = static_cast<std::int32_t>((reach - 2.0 * block - 2.0) / kProfileStep);
    const auto hi = static_cast<std::int32_t>((reach + 2.0 * block + 2.0) / kProfileStep);
    std::int32_t m = std::max(lo, 0);
    for (std::int32_t i = std::max(lo, 0); i <= std::min(hi, steps - 1); ++i) {
      if (profile[static_cast<std::size_t>(i)] < profile[static_cast<std::size_t>(m)]) m = i;
    }
    const float ink = profile[static_cast<std::size_t>(m)];
    if (!(paper - ink > kLeastLineContrast * paper)) continue;
    const float level = 0.5f * (paper + ink);
    std::int32_t i = m;
    while (i > 0 && profile[static_cast<std::size_t>(i - 1)] < level) --i;
    if (i == 0) continue;
    const float pa = profile[static_cast<std::size_t>(i - 1)],
                pb = profile[static_cast<std::size_t>(i)];
    const double inner = r0 - reach + (i - 1 + (pa - level) / (pa - pb)) * kProfileStep;
    std::int32_t j = m;
    while (j + 1 < steps && profile[static_cast<std::size_t>(j + 1)] < level) ++j;
    if (j + 1 < steps) {
      const float qa = profile[static_cast<std::size_t>(j)],
                  qb = profile[static_cast<std::size_t>(j + 1)];
      const double outer = r0 - reach + (j + (level - qa) / (qb - qa)) * kProfileStep;
      ws.Widths.push_back(outer - inner);
    }
    ws.Points.push_back(Point2{cx + inner * ca, cy + inner * sa});
  }
  if (ws.Points.size() < kProfiles / 8 || ws.Widths.empty()) {
    return "no drawn circle: too little of the line measured";
  }
  std::nth_element(ws.Widths.begin(),
                   ws.Widths.begin() + static_cast<std::ptrdiff_t>(ws.Widths.size() / 2),
                   ws.Widths.end());
  const double width = ws.Widths[ws.Widths.size() / 2];
  ws.Weights.assign(ws.Points.size(), 1.0);
  ws.Scratch.assign(ws.Points.size(), 0.0);
  Circle inner{cx, cy, r0 - 0.5 * width};
  double rms = 0;
  std::int32_t keptPoints = 0;
  if (!imaging::FitCircleRobust(ws.Points, ws.Weights, ws.Scratch, 0.3, inner, rms, keptPoints)) {
    return "no drawn circle: the line's edge fits no circle";
  }
  out.Disk = Circle{inner.CentreX, inner.CentreY, inner.Radius + 0.5 * width};
  out.LineWidthPx = width;
  out.Residual = rms;
  out.EdgePoints = keptPoints;
  out.Coverage = chosen.Coverage;
  return nullptr;
}

}  // namespace vorla::drawings
