// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One dark feature measured from its pixels: its contrast to the quiet Sun,
// centroid, areas (from the light it takes away), umbrae, penumbra,
// position on the Sun, shape and extent. No Qt.

#include <cstdint>
#include <vector>

#include "detection/quiet_sun.h"
#include "detection/spot_detection.h"

namespace vorla::detection {

// The parameters of the instant, or without it the mean apparent diameter
// alone (only mu depends on it).
SolarParameters SunOrDefault(const DetectionInput& in);

// A pixel's contrast to the quiet Sun of a detection.
struct Evaluator {
  const DetectionInput* In;
  const QuietSunModel* M;
  // A pixel's contrast to the quiet Sun (its repaired value), 1 where
  // there is no data; mu of the pixel.
  double Contrast(std::int32_t x, std::int32_t y, float& mu) const;
  // The contrast the masks read (smoothed when the model says so).
  double MaskContrast(std::int32_t x, std::int32_t y) const;
};

// The pixels of one feature: its runs and its umbrae's, sorted by row.
struct FeaturePixels {
  std::vector<PixelRun> Runs, UmbraRuns;
  std::int64_t Pixels = 0;
};

// Measures one feature from its pixels (runs sorted by row, then x) as
// DetectSpots describes: its centroid, areas, umbrae, penumbra, position,
// shape and extent; the runs move into it. False when it is too faint to
// tell from the granulation and the noise, or smaller than the smallest
// feature or area kept.
bool MeasureFeature(FeaturePixels& pixels, const DetectionInput& input, const QuietSunModel& model,
                    const DetectionOptions& options, DetectedFeature& f);

}  // namespace vorla::detection
