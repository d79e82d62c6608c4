// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 8-bit picture of an image's values that the measuring window shows:
// black and white levels, brightness and contrast, and a stretch curve, as
// astronomical image viewers offer them. Window-free.

#include <cstdint>
#include <vector>

#include "imaging/image_buffer.h"

namespace vorla::measure {

enum class StretchCurve : std::uint8_t { Linear, SquareRoot, Logarithmic };

// Quantiles of the finite values that set the automatic levels of data
// deeper than 8 bits (8-bit data show 0-255 as they stand).
inline constexpr double kAutoLowQuantile = 0.005;
inline constexpr double kAutoHighQuantile = 0.995;
// At most this many pixels are sampled for the quantiles.
inline constexpr std::size_t kLevelSamples = 1'000'000;
// Contrast in percent: 100 leaves the levels as they are.
inline constexpr int kMinContrast = 10;
inline constexpr int kMaxContrast = 1000;

struct Stretch {
  float Black = 0;  // value shown black before brightness and contrast
  float White = 255;
  int Brightness = 0;  // -100..100: moves the levels by that percent of their span
  int Contrast = 100;  // percent: narrows (above 100) or widens the levels about their middle
  StretchCurve Curve = StretchCurve::Linear;
};

// The automatic levels: 0 and 255 for 8-bit data, else the quantiles.
Stretch AutoStretch(const imaging::ImageBuffer& image);

// The byte a value shows as: the levels, brightness, contrast and curve as
// StretchToBytes applies them.
struct StretchMap {
  double Low = 0, PerStep = 0;  // value -> position in the curve's table
  std::vector<std::uint8_t> Curve;
  std::uint8_t Byte(double v) const;
};
StretchMap MapOfStretch(const Stretch& stretch);

// One byte per pixel, rows as in the image: the value between the levels
// after brightness and contrast, through the curve, to 0..255; no data black.
void StretchToBytes(const imaging::ImageBuffer& image, const Stretch& stretch,
                    std::vector<std::uint8_t>& out);

}  // namespace vorla::measure
