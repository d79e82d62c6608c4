// SPDX-License-Identifier: GPL-3.0-or-later
#include "artefacts.h"

#include <algorithm>
#include <cmath>

namespace vorla::synth {
namespace {

// True when the box [x0, x1] x [y0, y1] (pixels) keeps `margin` pixels from
// every spot's penumbra.
bool ClearOfSpots(const Scene& s, double x0, double y0, double x1, double y1, double margin) {
  for (const Spot& p : s.spots) {
    const double px = s.centre_x + p.x * s.radius, py = s.centre_y + p.y * s.radius;
    const double reach = std::max(p.umbra, p.penumbra) * s.radius + margin;
    if (px + reach >= x0 && px - reach <= x1 && py + reach >= y0 && py - reach <= y1) return false;
  }
  return true;
}

void Scale(Planes& planes, int x, int y, double factor) {
  if (x < 0 || y < 0 || x >= planes.width || y >= planes.height) return;
  for (int c = 0; c < planes.channels; ++c) {
    planes.At(c, x, y) = static_cast<float>(planes.At(c, x, y) * factor);
  }
}

}  // namespace

void AddArtefacts(const Scene& s, const Artefacts& a, Planes& planes) {
  Random rnd(a.seed);
  const double cx = s.centre_x, cy = s.centre_y, r = s.radius;
  // Lines of missing data across the disk: every other one zeros, the
  // others a damaged stretch 12 % darker over most of the chord.
  for (int i = 0; i < a.missing_rows; ++i) {
    const int y = static_cast<int>(std::lround(cy + rnd.Uniform(-0.9, 0.9) * r));
    const double half = std::sqrt(std::max(0.0, r * r - (y - cy) * (y - cy)));
    const bool zeros = i % 2 == 0;
    const int x0 = zeros ? 0 : static_cast<int>(cx - 0.8 * half);
    const int x1 = zeros ? planes.width - 1 : static_cast<int>(cx + 0.8 * half);
    for (int x = x0; x <= x1; ++x) Scale(planes, x, y, zeros ? 0.0 : 0.88);
  }
  for (int i = 0; i < a.missing_columns; ++i) {
    const int x = static_cast<int>(std::lround(cx + rnd.Uniform(-0.9, 0.9) * r));
    for (int y = 0; y < planes.height; ++y) Scale(planes, x, y, 0.0);
  }
  // A misplaced tile: 8-14 % of the radius wide, inside 0.9 of it.
  if (a.tile) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const double w = rnd.Uniform(0.08, 0.14) * r, h = rnd.Uniform(0.05, 0.1) * r;
      const double angle = rnd.Uniform(0, kTwoPi), dist = rnd.Uniform(0.3, 0.75) * r;
      const double x0 = cx + dist * std::cos(angle) - w / 2,
                   y0 = cy + dist * std::sin(angle) - h / 2;
      if (!ClearOfSpots(s, x0, y0, x0 + w, y0 + h, 0.05 * r)) continue;
      for (int y = static_cast<int>(y0); y <= static_cast<int>(y0 + h); ++y) {
        for (int x = static_cast<int>(x0); x <= static_cast<int>(x0 + w); ++x)
          Scale(planes, x, y, 0.6);
      }
      break;
    }
  }
  // Dust: rings of outer radius 3-5 % of the disk's, a third of it wide.
  for (int i = 0; i < a.dust; ++i) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const double outer = rnd.Uniform(0.03, 0.05) * r, inner = outer * 2.0 / 3.0;
      const double angle = rnd.Uniform(0, kTwoPi), dist = rnd.Uniform(0.0, 0.8) * r;
      const double x = cx + dist * std::cos(angle), y = cy + dist * std::sin(angle);
      if (!ClearOfSpots(s, x - outer, y - outer, x + outer, y + outer, 0.03 * r)) continue;
      const double depth = rnd.Uniform(0.15, 0.25);
      for (int py = static_cast<int>(y - outer) - 1; py <= static_cast<int>(y + outer) + 1; ++py) {
        for (int px = static_cast<int>(x - outer) - 1; px <= static_cast<int>(x + outer) + 1;
             ++px) {
          const double d = std::hypot(px - x, py - y);
          if (d >= inner && d <= outer) Scale(planes, px, py, 1.0 - depth);
        }
      }
      break;
    }
  }
  // Thin cloud: parallel streaks 0.4-0.8 radii apart.
  if (a.streaks > 0) {
    const double theta = rnd.Uniform(0, kTwoPi), wave = rnd.Uniform(0.4, 0.8) * r;
    const double phase = rnd.Uniform(0, kTwoPi);
    for (int y = 0; y < planes.height; ++y) {
      for (int x = 0; x < planes.width; ++x) {
        const double u = (x * std::cos(theta) + y * std::sin(theta)) / wave * kTwoPi + phase;
        Scale(planes, x, y, 1.0 - a.streaks * (0.5 + 0.5 * std::sin(u)));
      }
    }
  }
}

}  // namespace vorla::synth
