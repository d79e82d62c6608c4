// SPDX-License-Identifier: GPL-3.0-or-later
#include "limb_scenes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "scenes.h"

namespace vorla::synth {

namespace {

// A webcam's frame at the eyepiece: the share of the limb's circumference
// outside the frame, and the disk's radius in frame heights.
constexpr double kPartialLeastOutside = 0.55, kPartialMostOutside = 0.80;
constexpr double kLeastRadius = 0.7, kMostRadius = 1.0;

// The sky band between the limb and the border without data (pixels).
constexpr double kLeastBand = 2.0, kMostBand = 4.0;

// Places the disk so that `low`..`high` of its limb falls outside the frame,
// its centre anywhere within one radius of the frame.
void PlaceMostlyOutside(Random& rnd, Scene& s, double low, double high) {
  for (;;) {
    s.centre_x = rnd.Uniform(-0.5 * s.radius, s.width - 1 + 0.5 * s.radius);
    s.centre_y = rnd.Uniform(-0.5 * s.radius, s.height - 1 + 0.5 * s.radius);
    const double out = FractionOutside(s.centre_x, s.centre_y, s.radius, s.width, s.height);
    if (out >= low && out <= high) return;
  }
}

}  // namespace

void DarkenSide(const Scene& s, const DarkSide& dark, Planes& planes) {
  if (dark.depth == 0.0) return;
  const double c = std::cos(dark.towards), sn = std::sin(dark.towards);
  for (int y = 0; y < planes.height; ++y) {
    for (int x = 0; x < planes.width; ++x) {
      const double dx = x - s.centre_x, dy = y - s.centre_y;
      const double r = std::hypot(dx, dy);
      const double along = r > 0 ? (dx * c + dy * sn) / r : 0.0;
      const double side = std::pow(0.5 * (1.0 + along), dark.spread);
      const double d = (r / s.radius - 1.0) / dark.width;
      const double f = 1.0 - dark.depth * side * std::exp(-0.5 * d * d);
      for (int ch = 0; ch < planes.channels; ++ch) {
        planes.At(ch, x, y) *= static_cast<float>(f);
      }
    }
  }
}

bool MakeLimbScene(std::string_view kind, int index, Random& rnd, Scene& s, FileFormat& format,
                   double& nan_beyond, DarkSide& dark) {
  if (kind == "partial") {
    // A webcam at the eyepiece: a fifth to a half of the limb in a frame of
    // 640 x 480 to 1280 x 960, a grey sky (light scattered in the
    // telescope), uneven light (a bright patch off the centre, a gradient),
    // a soft limb; colour in every other image.
    s.width = rnd.Integer(640, 1280);
    s.height = static_cast<int>(std::lround(0.75 * s.width));
    s.radius = rnd.Uniform(kLeastRadius, kMostRadius) * s.height;
    PlaceMostlyOutside(rnd, s, kPartialLeastOutside, kPartialMostOutside);
    const double level = rnd.Uniform(0.7, 0.95);
    const double sky = rnd.Uniform(0.2, 0.4);
    s.disk_level = {level, level, level};
    s.sky_level = {sky, sky, sky};
    s.gradient = rnd.Uniform(0.1, 0.3);
    s.gradient_angle = rnd.Uniform(0.0, kTwoPi);
    s.vignetting = rnd.Uniform(0.2, 0.45);
    s.vignette_x = rnd.Uniform(0.2, 0.8) * s.width;
    s.vignette_y = rnd.Uniform(0.2, 0.8) * s.height;
    s.blur_sigma = rnd.Uniform(0.6, 1.5);
    s.snr = rnd.Uniform(40.0, 90.0);
    s.read_noise = rnd.Uniform(0.004, 0.01);
    if (index % 2 == 1) {
      const LimbDarkening law = s.limb[1];
      const double tint = rnd.Uniform(0.9, 1.0);
      s.channels = 3;
      s.limb = {law, law, law};
      s.disk_level = {level * tint, level, level * rnd.Uniform(0.9, 1.0)};
      s.sky_level = {sky, sky * tint, sky * rnd.Uniform(0.9, 1.1)};
    }
    return true;
  }
  if (kind == "skyband") {
    // An archive's float FITS: the disk nearly fills the frame, and a band
    // of faint sky 2-4 px wide lies between the limb and the border of
    // NaN pixels.
    s.width = rnd.Integer(100, 1024);
    s.height = static_cast<int>(std::lround(s.width * rnd.Uniform(0.9, 1.0)));
    if (rnd.Uniform() < 0.5) std::swap(s.width, s.height);
    const double band = rnd.Uniform(kLeastBand, kMostBand);
    const double gap = rnd.Uniform(0.0, 3.0);
    s.radius = 0.5 * (std::min(s.width, s.height) - 1) - band - gap;
    const double spare_x = 0.5 * (s.width - 1) - s.radius - band - gap;
    const double spare_y = 0.5 * (s.height - 1) - s.radius - band - gap;
    s.centre_x = 0.5 * (s.width - 1) + rnd.Uniform(-spare_x, spare_x);
    s.centre_y = 0.5 * (s.height - 1) + rnd.Uniform(-spare_y, spare_y);
    const double sky = rnd.Uniform(0.005, 0.03);
    s.sky_level = {sky, sky, sky};
    s.blur_sigma = rnd.Uniform(0.0, 0.8);
    format = FileFormat::kFitsFloat;
    nan_beyond = 1.0 + band / s.radius;
    return true;
  }
  if (kind == "darkside") {
    // A stack or a vignetted field: the limb 30-60 % darker on one side,
    // over a quarter to a half of the circumference.
    dark.depth = rnd.Uniform(0.3, 0.6);
    dark.towards = rnd.Uniform(0.0, kTwoPi);
    dark.spread = rnd.Uniform(1.5, 6.0);
    dark.width = rnd.Uniform(0.05, 0.2);
    s.blur_sigma = rnd.Uniform(0.0, 1.0);
    return true;
  }
  return false;
}

}  // namespace vorla::synth
