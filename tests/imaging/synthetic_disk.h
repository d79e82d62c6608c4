// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthetic solar images with a known limb for the tests and benchmarks:
// a limb-darkened disk with spots and faculae on a background that may be
// dark or light, with a gradient, vignetting, noise and 8- or 16-bit levels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/image_buffer.h"

namespace vorla::imaging::test {

struct Spot {
  double X = 0, Y = 0, Radius = 0;  // pixels
  double Level = 0.3;               // brightness relative to the disk around it
};

struct SyntheticDisk {
  std::int32_t Width = 400, Height = 300;
  double CentreX = 200, CentreY = 150, Radius = 100;  // the true limb, pixels
  double DiskLevel = 200;                             // brightness at the disk centre
  double LimbDarkening = 0.6;                         // u of I = 1 - u (1 - mu)
  double Background = 10;                             // sky level
  double GradientX = 0;  // added per pixel to sky and disk (a cloud veil)
  double GradientY = 0;
  double Vignetting = 0;  // fraction lost at the frame corner
  double Noise = 0;       // standard deviation, same units as the levels
  double Blur = 0;        // Gaussian blur (seeing), standard deviation in pixels
  bool Negative = false;  // a negative: NegativeWhite - value
  double NegativeWhite = 240;
  std::int32_t Bits = 8;  // 8 or 16: rounding and clipping; 0: floats kept
  std::vector<Spot> Spots;
  std::uint64_t Seed = 12345;
};

// A splitmix64 generator and Box-Muller normal deviates.
struct NoiseSource {
  std::uint64_t State;
  explicit NoiseSource(std::uint64_t seed) : State(seed) {}
  double Uniform() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) * (1.0 / 9007199254740992.0);
  }
  double Normal() {
    const double u = Uniform(), v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
};

// Brightness of the disk at a point inside it (before the sky is added).
inline double DiskValue(const SyntheticDisk& s, double x, double y) {
  const double dx = x - s.CentreX, dy = y - s.CentreY;
  const double r2 = (dx * dx + dy * dy) / (s.Radius * s.Radius);
  const double mu = std::sqrt(std::max(0.0, 1.0 - r2));
  double v = s.DiskLevel * (1.0 - s.LimbDarkening * (1.0 - mu));
  for (const Spot& spot : s.Spots) {
    const double sx = x - spot.X, sy = y - spot.Y;
    if (sx * sx + sy * sy <= spot.Radius * spot.Radius) v *= spot.Level;
  }
  return v;
}

// Separable Gaussian blur, cut at 4 sigma, edges clamped.
inline void BlurImage(ImageBuffer& image, double sigma) {
  const int half = static_cast<int>(std::ceil(4.0 * sigma));
  std::vector<double> kernel(static_cast<std::size_t>(2 * half + 1));
  double sum = 0;
  for (int k = -half; k <= half; ++k) {
    kernel[static_cast<std::size_t>(k + half)] = std::exp(-0.5 * k * k / (sigma * sigma));
    sum += kernel[static_cast<std::size_t>(k + half)];
  }
  for (double& k : kernel) k /= sum;
  const int w = image.Width, h = image.Height;
  std::vector<float> line(static_cast<std::size_t>(std::max(w, h)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double acc = 0;
      for (int k = -half; k <= half; ++k) {
        acc +=
            kernel[static_cast<std::size_t>(k + half)] * image.At(std::clamp(x + k, 0, w - 1), y);
      }
      line[static_cast<std::size_t>(x)] = static_cast<float>(acc);
    }
    for (int x = 0; x < w; ++x) image.At(x, y) = line[static_cast<std::size_t>(x)];
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      double acc = 0;
      for (int k = -half; k <= half; ++k) {
        acc +=
            kernel[static_cast<std::size_t>(k + half)] * image.At(x, std::clamp(y + k, 0, h - 1));
      }
      line[static_cast<std::size_t>(y)] = static_cast<float>(acc);
    }
    for (int y = 0; y < h; ++y) image.At(x, y) = line[static_cast<std::size_t>(y)];
  }
}

// Renders the image: each pixel the mean over 4 x 4 sub-pixels where the
// limb crosses it (the area a sharp limb covers), the centre value
// elsewhere; then the blur, the negative, noise and rounding.
inline ImageBuffer Render(const SyntheticDisk& s) {
  ImageBuffer image;
  image.Resize(s.Width, s.Height);
  image.SourceBits = s.Bits == 0 ? -32 : s.Bits;
  NoiseSource noise(s.Seed);
  const double maxLevel = s.Bits == 16 ? 65535.0 : 255.0;
  const double corner = std::hypot(s.Width / 2.0, s.Height / 2.0);
  constexpr int kSub = 4;
  for (std::int32_t y = 0; y < s.Height; ++y) {
    float* row = image.Row(y);
    for (std::int32_t x = 0; x < s.Width; ++x) {
      const double d = std::hypot(x - s.CentreX, y - s.CentreY) - s.Radius;
      double disk = 0;
      if (d < -1.0) {
        disk = DiskValue(s, x, y);
      } else if (d <= 1.0) {
        for (int i = 0; i < kSub; ++i) {
          for (int j = 0; j < kSub; ++j) {
            const double px = x + (i + 0.5) / kSub - 0.5, py = y + (j + 0.5) / kSub - 0.5;
            const double dx = px - s.CentreX, dy = py - s.CentreY;
            if (dx * dx + dy * dy <= s.Radius * s.Radius) disk += DiskValue(s, px, py);
          }
        }
        disk /= kSub * kSub;
      }
      double v = disk + s.Background + s.GradientX * (x - s.Width / 2.0) +
                 s.GradientY * (y - s.Height / 2.0);
      if (s.Vignetting > 0) {
        const double q = std::hypot(x - s.Width / 2.0, y - s.Height / 2.0) / corner;
        v *= 1.0 - s.Vignetting * q * q;
      }
      row[x] = static_cast<float>(v);
    }
  }
  if (s.Blur > 0) BlurImage(image, s.Blur);
  for (float& p : image.Pixels) {
    double v = p;
    if (s.Negative) v = s.NegativeWhite - v;
    if (s.Noise > 0) v += s.Noise * noise.Normal();
    if (s.Bits != 0) v = std::clamp(std::round(v), 0.0, maxLevel);
    p = static_cast<float>(v);
  }
  return image;
}

}  // namespace vorla::imaging::test
