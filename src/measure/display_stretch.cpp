// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/display_stretch.h"

#include <algorithm>
#include <cmath>

namespace vorla::measure {

namespace {

// Entries of the curve's table from the black to the white level.
constexpr int kCurveSteps = 4096;
// The logarithmic curve: log(1 + a t) / log(1 + a), as viewers' "log" scale.
constexpr double kLogCurveStrength = 1000.0;

}  // namespace

Stretch AutoStretch(const imaging::ImageBuffer& image) {
  Stretch s;
  if (image.SourceBits == 8) return s;
  std::vector<float> sample;
  const std::size_t n = image.Pixels.size();
  const std::size_t step = std::max<std::size_t>(1, n / kLevelSamples);
  sample.reserve(n / step + 1);
  for (std::size_t i = 0; i < n; i += step) {
    const float v = image.Pixels[i];
    if (std::isfinite(v)) sample.push_back(v);
  }
  if (sample.empty()) return s;
  const auto at = [&](double q) {
    const auto k = static_cast<std::size_t>(q * static_cast<double>(sample.size() - 1));
    std::nth_element(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(k), sample.end());
    return sample[k];
  };
  s.Black = at(kAutoLowQuantile);
  s.White = at(kAutoHighQuantile);
  if (!(s.White > s.Black)) s.White = s.Black + 1;
  return s;
}

// A value v becomes t = (v - lo) / (hi - lo) clamped to 0..1, with lo and hi
// the levels moved by the brightness and spread about their middle by the
// contrast; then the curve's table gives the byte.
StretchMap MapOfStretch(const Stretch& stretch) {
  const double span = static_cast<double>(stretch.White) - stretch.Black;
  const double middle =
      (static_cast<double>(stretch.White) + stretch.Black) / 2 - span * stretch.Brightness / 100.0;
  const double half = span / 2 * 100.0 / std::clamp(stretch.Contrast, kMinContrast, kMaxContrast);
  StretchMap m;
  m.Low = middle - half;
  m.PerStep = half > 0 ? kCurveSteps / (2 * half) : 0;
  m.Curve.resize(kCurveSteps + 1);
  for (int i = 0; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps;
    double c = t;
    if (stretch.Curve == StretchCurve::SquareRoot) c = std::sqrt(t);
    if (stretch.Curve == StretchCurve::Logarithmic) {
      c = std::log1p(kLogCurveStrength * t) / std::log1p(kLogCurveStrength);
    }
    m.Curve[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(c * 255));
  }
  return m;
}

std::uint8_t StretchMap::Byte(double v) const {
  if (!(v == v)) return 0;
  const float k =
      std::clamp((static_cast<float>(v) - static_cast<float>(Low)) * static_cast<float>(PerStep),
                 0.0f, static_cast<float>(kCurveSteps));
  return Curve[static_cast<std::size_t>(k + 0.5f)];
}

void StretchToBytes(const imaging::ImageBuffer& image, const Stretch& stretch,
                    std::vector<std::uint8_t>& out) {
  const StretchMap m = MapOfStretch(stretch);
  out.resize(image.Pixels.size());
  const float* in = image.Pixels.data();
  std::uint8_t* o = out.data();
  const float fLo = static_cast<float>(m.Low), fPer = static_cast<float>(m.PerStep);
  const std::uint8_t* table = m.Curve.data();
  for (std::size_t i = 0, n = image.Pixels.size(); i < n; ++i) {
    const float v = in[i];
    if (!(v == v)) {
      o[i] = 0;
      continue;
    }
    const float k = std::clamp((v - fLo) * fPer, 0.0f, static_cast<float>(kCurveSteps));
    o[i] = table[static_cast<std::size_t>(k + 0.5f)];
  }
}

}  // namespace vorla::measure
