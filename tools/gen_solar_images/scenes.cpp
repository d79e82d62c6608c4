// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenes.h"

#include "sphere_spots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorla::synth {

namespace {

// Frame sizes of the accuracy images, pixels along the longer side.
constexpr int kMinFrame = 400;
constexpr int kMaxFrame = 1200;

// Least margin between a whole disk and the frame's edge, pixels.
constexpr double kMargin = 6.0;

// Most of the limb's circumference a cut disk may have outside the frame.
constexpr double kMostOutside = 0.40;

// A limb-darkening law of visible light: the quadratic law with u, v about
// the values for 500-600 nm, limb intensity 1 - u - v between 0.28 and 0.5.
LimbDarkening VisibleLimb(Random& rnd, double extra_u = 0.0) {
  for (;;) {
    LimbDarkening law{rnd.Uniform(0.6, 0.95) + extra_u, rnd.Uniform(-0.25, 0.0)};
    const double edge = 1.0 - law.u - law.v;
    if (edge >= 0.28 && edge <= 0.5) return law;
  }
}

Spot RandomSpot(Random& rnd, double x, double y) {
  Spot s;
  s.x = x;
  s.y = y;
  s.umbra = rnd.Uniform(0.004, 0.015);
  s.penumbra = s.umbra * rnd.Uniform(2.0, 2.8);
  s.umbra_level = rnd.Uniform(0.15, 0.35);
  s.penumbra_level = rnd.Uniform(0.65, 0.85);
  s.ragged = rnd.Uniform(0.05, 0.2);
  s.phase = rnd.Uniform(0.0, kTwoPi);
  return s;
}

// A spot anywhere within 0.9 radii of the centre (uniform over the area).
Spot InteriorSpot(Random& rnd) {
  const double a = rnd.Uniform(0.0, kTwoPi);
  const double d = 0.9 * std::sqrt(rnd.Uniform());
  return RandomSpot(rnd, d * std::cos(a), d * std::sin(a));
}

// A spot so near the limb (mu 0.03..0.12) that its penumbra reaches it: a
// dark notch along the limb.
Spot LimbSpot(Random& rnd) {
  const double mu = rnd.Uniform(0.03, 0.12);
  const double d = std::sqrt(1.0 - mu * mu);
  const double a = rnd.Uniform(0.0, kTwoPi);
  Spot s = RandomSpot(rnd, d * std::cos(a), d * std::sin(a));
  s.penumbra = std::max(rnd.Uniform(0.02, 0.04), 1.2 * (1.0 - d) / mu);
  s.umbra = s.penumbra / rnd.Uniform(2.0, 2.6);
  return s;
}

// A group of faculae round one place at mu 0.1..0.5.
void AddFaculaGroup(Random& rnd, std::vector<Facula>& out) {
  const double mu = rnd.Uniform(0.1, 0.5);
  const double d = std::sqrt(1.0 - mu * mu);
  const double a = rnd.Uniform(0.0, kTwoPi);
  const int n = rnd.Integer(5, 12);
  for (int k = 0; k < n; ++k) {
    Facula f;
    f.x = d * std::cos(a) + rnd.Uniform(-0.08, 0.08);
    f.y = d * std::sin(a) + rnd.Uniform(-0.08, 0.08);
    const double r = std::hypot(f.x, f.y);
    if (r > 0.995) {
      f.x *= 0.995 / r;
      f.y *= 0.995 / r;
    }
    f.along = rnd.Uniform(0.005, 0.02);
    f.across = rnd.Uniform(0.002, 0.006);
    f.contrast = rnd.Uniform(0.15, 0.35);
    out.push_back(f);
  }
}

void RandomFrame(Random& rnd, Scene& s) {
  const int longer = rnd.Integer(kMinFrame, kMaxFrame);
  const int shorter = static_cast<int>(std::lround(longer * rnd.Uniform(0.6, 1.0)));
  if (rnd.Uniform() < 0.5) {
    s.width = longer;
    s.height = shorter;
  } else {
    s.width = shorter;
    s.height = longer;
  }
}

// A whole disk anywhere in the frame with at least `margin` pixels to spare.
void PlaceWholeDisk(Random& rnd, Scene& s, double margin) {
  s.centre_x = rnd.Uniform(s.radius + margin, s.width - 1 - s.radius - margin);
  s.centre_y = rnd.Uniform(s.radius + margin, s.height - 1 - s.radius - margin);
}

// The look shared by every kind: a whole disk, visible-light limb
// darkening, a dark sky, moderate noise and a few spots.
Scene BaseScene(Random& rnd) {
  Scene s;
  RandomFrame(rnd, s);
  s.radius = rnd.Uniform(0.30, 0.47) * std::min(s.width, s.height);
  PlaceWholeDisk(rnd, s, kMargin);
  const LimbDarkening law = VisibleLimb(rnd);
  s.limb = {law, law, law};
  const double level = rnd.Uniform(0.6, 0.85);
  s.disk_level = {level, level, level};
  const double sky = rnd.Uniform(0.005, 0.05);
  s.sky_level = {sky, sky, sky};
  s.snr = rnd.Uniform(50.0, 120.0);
  s.read_noise = rnd.Uniform(0.002, 0.006);
  const int spots = rnd.Integer(0, 4);
  for (int k = 0; k < spots; ++k) s.spots.push_back(InteriorSpot(rnd));
  return s;
}

void AddSpots(Random& rnd, Scene& s, int interior_low, int interior_high, int limb_low,
              int limb_high) {
  const int interior = rnd.Integer(interior_low, interior_high);
  for (int k = 0; k < interior; ++k) s.spots.push_back(InteriorSpot(rnd));
  const int limb = rnd.Integer(limb_low, limb_high);
  for (int k = 0; k < limb; ++k) s.spots.push_back(LimbSpot(rnd));
}

void AddFaculae(Random& rnd, Scene& s, int groups_low, int groups_high) {
  const int groups = rnd.Integer(groups_low, groups_high);
  for (int k = 0; k < groups; ++k) AddFaculaGroup(rnd, s.faculae);
}

void AddCloud(Random& rnd, Scene& s) {
  s.gradient = rnd.Uniform(0.15, 0.45);
  s.gradient_angle = rnd.Uniform(0.0, kTwoPi);
  s.aureole = rnd.Uniform(0.02, 0.08);
  s.aureole_scale = rnd.Uniform(8.0, 60.0);
  const double sky = rnd.Uniform(0.03, 0.1);
  s.sky_level = {sky, sky, sky};
}

// Places the disk so that `low`..`high` of its limb falls outside the frame;
// a disk too large for that (cut on both sides at best) is made smaller.
void PlaceCutDisk(Random& rnd, Scene& s, double low, double high) {
  for (int attempt = 1;; ++attempt) {
    s.centre_x = rnd.Uniform(0.3 * s.radius, s.width - 1 - 0.3 * s.radius);
    s.centre_y = rnd.Uniform(0.3 * s.radius, s.height - 1 - 0.3 * s.radius);
    const double out = FractionOutside(s.centre_x, s.centre_y, s.radius, s.width, s.height);
    if (out >= low && out <= high) return;
    if (attempt % 200 == 0) s.radius *= 0.95;
  }
}

// Colour: per-channel limb darkening (stronger in blue) and the filter's tint.
void MakeColour(Random& rnd, Scene& s) {
  s.channels = 3;
  const LimbDarkening green = VisibleLimb(rnd);
  s.limb = {LimbDarkening{green.u - rnd.Uniform(0.05, 0.12), green.v}, green,
            LimbDarkening{green.u + rnd.Uniform(0.03, 0.08), green.v}};
  const double level = rnd.Uniform(0.6, 0.85);
  const double tint_g = rnd.Uniform(0.65, 1.0);
  const double tint_b = tint_g * rnd.Uniform(0.5, 1.0);
  s.disk_level = {level, level * tint_g, level * tint_b};
  const double sky = s.sky_level[0];
  s.sky_level = {sky, sky * rnd.Uniform(0.8, 1.2), sky * rnd.Uniform(0.8, 1.3)};
}

// An archive's image without sky: a square-ish frame of `low`..`high`
// pixels that the disk nearly fills, 0.5-4 px from the nearest edge, or in
// one image of four cut by the frame on 1-10 % of its limb.
void NoSkyFrame(Random& rnd, Scene& s, int index, int low, int high) {
  s.width = rnd.Integer(low, high);
  s.height = static_cast<int>(std::lround(s.width * rnd.Uniform(0.9, 1.0)));
  if (rnd.Uniform() < 0.5) std::swap(s.width, s.height);
  const double half = 0.5 * (std::min(s.width, s.height) - 1);
  if (index % 4 == 3) {
    s.radius = half * rnd.Uniform(1.0, 1.06);
    PlaceCutDisk(rnd, s, 0.01, 0.10);
    return;
  }
  const double gap = rnd.Uniform(0.5, 4.0);
  s.radius = half - gap - rnd.Uniform(0.0, 2.0);
  const double spare_x = 0.5 * (s.width - 1) - s.radius - gap;
  const double spare_y = 0.5 * (s.height - 1) - s.radius - gap;
  s.centre_x = 0.5 * (s.width - 1) + rnd.Uniform(-spare_x, spare_x);
  s.centre_y = 0.5 * (s.height - 1) + rnd.Uniform(-spare_y, spare_y);
}

std::string FileName(std::string_view kind, int index, FileFormat format) {
  std::string name(kind);
  std::string number = std::to_string(index);
  while (number.size() < 3) number.insert(number.begin(), '0');
  name += '_';
  name += number;
  name += '.';
  name += Extension(format);
  return name;
}

}  // namespace

std::string_view Extension(FileFormat format) {
  switch (format) {
    case FileFormat::kPng8:
    case FileFormat::kPng16:
      return "png";
    case FileFormat::kJpeg75:
      return "jpg";
    case FileFormat::kFitsU16:
    case FileFormat::kFitsFloat:
    case FileFormat::kFitsI32:
    case FileFormat::kFitsU8:
    case FileFormat::kFitsBlank16:
      return "fits";
  }
  return "png";
}

const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds = {
      "clean", "noise", "spots", "faculae", "jpeg75", "cloud", "vignetting", "cut", "offcentre",
      "light", "png16", "rgb", "fits", "soft", "mixed", "nodata", "blank", "zerofill", "small",
      // Limbs as real photographs and archives show them (limb_scenes.h).
      "partial", "skyband", "darkside",
      // What real files add that is no spot (artefacts.h).
      "lines", "tile", "dust", "streaks"};
  return kinds;
}

bool MakeImageSpec(std::string_view kind, int index, std::uint64_t seed, ImageSpec& plan) {
  const auto& kinds = Kinds();
  const auto it = std::find(kinds.begin(), kinds.end(), kind);
  if (it == kinds.end()) return false;
  const auto kind_number = static_cast<std::uint64_t>(it - kinds.begin());
  Random rnd(MixSeed(seed, kind_number, static_cast<std::uint64_t>(index)));
  Scene s = BaseScene(rnd);
  FileFormat format = FileFormat::kPng8;
  double nan_beyond = 0.0;
  plan.dark_side = DarkSide{};

  plan.artefacts = Artefacts{};
  if (MakeLimbScene(kind, index, rnd, s, format, nan_beyond, plan.dark_side)) {
    // set up in limb_scenes.cpp
  } else if (kind == "lines" || kind == "tile" || kind == "dust" || kind == "streaks") {
    AddSpots(rnd, s, 3, 8, 0, 2);
    plan.artefacts.seed = rnd.Next();
    if (kind == "lines") plan.artefacts.missing_rows = 2, plan.artefacts.missing_columns = 1;
    if (kind == "tile") plan.artefacts.tile = true;
    if (kind == "dust") plan.artefacts.dust = 3;
    if (kind == "streaks") plan.artefacts.streaks = rnd.Uniform(0.04, 0.08);
  } else if (kind == "clean") {
    s.spots.clear();
    s.snr = rnd.Uniform(150.0, 300.0);
    s.read_noise = 0.001;
  } else if (kind == "noise") {
    s.snr = rnd.Uniform(10.0, 25.0);
    s.read_noise = rnd.Uniform(0.01, 0.025);
  } else if (kind == "spots") {
    AddSpots(rnd, s, 5, 12, 2, 4);
  } else if (kind == "faculae") {
    AddFaculae(rnd, s, 3, 6);
    AddSpots(rnd, s, 0, 3, 0, 2);
  } else if (kind == "jpeg75") {
    AddSpots(rnd, s, 3, 8, 1, 2);
    format = FileFormat::kJpeg75;
  } else if (kind == "cloud") {
    AddCloud(rnd, s);
  } else if (kind == "vignetting") {
    s.vignetting = rnd.Uniform(0.2, 0.5);
    s.vignette_x = 0.5 * (s.width - 1) + rnd.Uniform(-0.2, 0.2) * s.width;
    s.vignette_y = 0.5 * (s.height - 1) + rnd.Uniform(-0.2, 0.2) * s.height;
    s.gradient = rnd.Uniform(0.0, 0.08);
    s.gradient_angle = rnd.Uniform(0.0, kTwoPi);
  } else if (kind == "cut") {
    s.radius = rnd.Uniform(0.35, 0.55) * std::min(s.width, s.height);
    PlaceCutDisk(rnd, s, 0.08, kMostOutside);
  } else if (kind == "offcentre") {
    // Close to one side or one corner of the frame, sometimes small.
    s.radius = rnd.Uniform(0.15, 0.4) * std::min(s.width, s.height);
    const double gap_x = rnd.Uniform(2.0, 12.0);
    const double gap_y = rnd.Uniform(2.0, 12.0);
    const int corner = rnd.Integer(0, 3);
    s.centre_x = (corner & 1) ? s.width - 1 - s.radius - gap_x : s.radius + gap_x;
    s.centre_y = (corner & 2) ? s.height - 1 - s.radius - gap_y : s.radius + gap_y;
    if (rnd.Uniform() < 0.5) {
      s.centre_y = rnd.Uniform(s.radius + kMargin, s.height - 1 - s.radius - kMargin);
    }
  } else if (kind == "light") {
    s.polarity = Polarity::kNegative;
    s.negative_white = rnd.Uniform(0.85, 0.97);
    const double sky = rnd.Uniform(0.01, 0.03);
    s.sky_level = {sky, sky, sky};
  } else if (kind == "png16") {
    s.snr = rnd.Uniform(200.0, 400.0);
    s.read_noise = 0.0005;
    format = FileFormat::kPng16;
  } else if (kind == "rgb") {
    MakeColour(rnd, s);
    AddSpots(rnd, s, 0, 3, 0, 1);
  } else if (kind == "fits") {
    AddSpots(rnd, s, 0, 4, 0, 1);
    switch (index % 4) {
      case 0:
        format = FileFormat::kFitsU16;
        break;
      case 1:
        format = FileFormat::kFitsFloat;
        nan_beyond = 1.25;
        break;
      case 2:
        format = FileFormat::kFitsI32;
        break;
      default:
        format = FileFormat::kFitsU8;
        break;
    }
  } else if (kind == "soft") {
    s.blur_sigma = rnd.Uniform(0.8, 2.0);
    AddSpots(rnd, s, 0, 4, 0, 2);
  } else if (kind == "mixed") {
    // A phone's picture: colour JPEG, a soft limb, thin cloud, spots and
    // faculae on the limb, sometimes cut by the frame.
    MakeColour(rnd, s);
    AddCloud(rnd, s);
    s.gradient *= 0.6;
    AddSpots(rnd, s, 1, 6, 1, 3);
    AddFaculae(rnd, s, 1, 3);
    s.blur_sigma = rnd.Uniform(0.5, 1.2);
    s.snr = rnd.Uniform(30.0, 60.0);
    if (rnd.Uniform() < 0.5) {
      s.radius = rnd.Uniform(0.35, 0.55) * std::min(s.width, s.height);
      PlaceCutDisk(rnd, s, 0.05, 0.30);
    }
    format = FileFormat::kJpeg75;
  } else if (kind == "nodata") {
    // A float FITS from an archive: NaN off the disk.
    NoSkyFrame(rnd, s, index, 100, 1024);
    AddSpots(rnd, s, 0, 4, 0, 1);
    format = FileFormat::kFitsFloat;
    nan_beyond = 1.0;
  } else if (kind == "blank") {
    // A 16-bit integer FITS with BLANK off the disk.
    NoSkyFrame(rnd, s, index, 100, 1024);
    AddSpots(rnd, s, 0, 4, 0, 1);
    format = FileFormat::kFitsBlank16;
    nan_beyond = 1.0;
  } else if (kind == "zerofill") {
    // An 8-bit picture whose pixels off the disk are set to 0.
    NoSkyFrame(rnd, s, index, 100, 1024);
    AddSpots(rnd, s, 0, 4, 0, 1);
    nan_beyond = 1.0;
  } else if (kind == "small") {
    // 64-128 px frames, radius 25 px and more, a dark sky.
    s.width = rnd.Integer(64, 128);
    s.height = std::max(64, static_cast<int>(std::lround(s.width * rnd.Uniform(0.8, 1.0))));
    const double most = 0.5 * (std::min(s.width, s.height) - 1) - 3.0;
    s.radius = rnd.Uniform(25.0, std::max(25.0, most));
    PlaceWholeDisk(rnd, s, 2.0);
    s.spots.clear();
  }
  plan.kind = std::string(kind);
  plan.name = FileName(kind, index, format);
  plan.scene = std::move(s);
  plan.format = format;
  plan.nan_beyond = nan_beyond;
  plan.noise_seed = rnd.Next();
  return true;
}

std::vector<ImageSpec> FixtureSpecs() {
  std::vector<ImageSpec> out;
  auto base = [](std::uint64_t seed, int w, int h, double cx, double cy, double r) {
    Random rnd(MixSeed(seed, 0xF1C5u));
    Scene s;
    s.width = w;
    s.height = h;
    s.centre_x = cx;
    s.centre_y = cy;
    s.radius = r;
    const LimbDarkening law{0.85, -0.2};
    s.limb = {law, law, law};
    s.disk_level = {0.78, 0.78, 0.78};
    s.sky_level = {0.02, 0.02, 0.02};
    s.snr = 150.0;
    s.read_noise = 0.002;
    return std::pair<Scene, Random>(s, rnd);
  };
  auto add = [&out](std::string kind, std::string name, Scene s, FileFormat f) {
    ImageSpec plan;
    plan.noise_seed = MixSeed(0xF1C5u, out.size());
    plan.compact = true;
    plan.kind = std::move(kind);
    plan.name = std::move(name);
    plan.scene = std::move(s);
    plan.format = f;
    out.push_back(std::move(plan));
  };
  {
    auto [s, rnd] = base(1, 240, 200, 118.37, 97.81, 82.46);
    add("clean", "clean.png", s, FileFormat::kPng8);
  }
  {
    auto [s, rnd] = base(2, 256, 224, 131.62, 109.29, 90.13);
    s.snr = 80.0;
    AddSpots(rnd, s, 4, 6, 2, 2);
    add("jpeg75", "spots_jpeg75.jpg", s, FileFormat::kJpeg75);
  }
  {
    auto [s, rnd] = base(3, 200, 176, 97.23, 90.58, 71.71);
    s.snr = 300.0;
    s.read_noise = 0.0005;
    add("png16", "disk16.png", s, FileFormat::kPng16);
  }
  {
    // 30 % of the limb beyond the right edge.
    auto [s, rnd] = base(4, 240, 180, 188.83, 88.61, 86.2);
    AddSpots(rnd, s, 1, 3, 1, 1);
    add("cut", "cut_edge.png", s, FileFormat::kPng8);
  }
  {
    auto [s, rnd] = base(5, 220, 200, 104.91, 101.34, 80.27);
    s.polarity = Polarity::kNegative;
    s.negative_white = 0.93;
    add("light", "light_background.png", s, FileFormat::kPng8);
  }
  {
    auto [s, rnd] = base(6, 176, 150, 84.66, 70.12, 61.93);
    AddSpots(rnd, s, 1, 3, 0, 1);
    add("fits", "disk.fits", s, FileFormat::kFitsU16);
  }
  {
    auto [s, rnd] = base(7, 240, 200, 125.44, 96.07, 84.85);
    MakeColour(rnd, s);
    AddCloud(rnd, s);
    AddSpots(rnd, s, 1, 3, 1, 1);
    s.blur_sigma = 0.8;
    s.snr = 60.0;
    add("mixed", "colour_cloud_jpeg75.jpg", s, FileFormat::kJpeg75);
  }
  return out;
}

ImageSpec DetectionExamplePlan() {
  Scene s;
  s.width = 800;
  s.height = 680;
  s.centre_x = 398.4;
  s.centre_y = 341.7;
  s.radius = 300;
  const LimbDarkening law{0.8, -0.15};
  s.limb = {law, law, law};
  s.disk_level = {0.8, 0.8, 0.8};
  s.snr = 120;
  s.read_noise = 0.003;
  s.blur_sigma = 1.0;
  s.vignetting = 0.15;
  s.vignette_x = 430;
  s.vignette_y = 320;
  const SphereView view{-6.686, 117.721, -26.012, 32, 5.2, 0.0, true};
  auto spot = [&](double lat, double lon, double umbra, double penumbra) {
    SphereSpot sp;
    sp.latitude = lat;
    sp.longitude = lon;
    sp.umbra_deg = umbra;
    sp.penumbra_deg = penumbra;
    sp.ragged = 0.08;
    sp.phase = lat + lon;
    Spot d;
    if (PlaceOnDisk(sp, view, d)) s.spots.push_back(d);
  };
  // A bipolar group 12 degrees long with penumbrae at both ends and pores
  // between; a large single spot; a pore; a pair of spots in the south.
  spot(14, 100, 0.7, 1.6);
  spot(14.5, 104, 0.3, 0);
  spot(13.5, 107, 0.3, 0);
  spot(15, 112, 0.5, 1.2);
  spot(-18, 140, 0.9, 2.2);
  spot(8, 160, 0.35, 0);
  spot(-12, 75, 0.6, 1.4);
  spot(-11, 79, 0.4, 1.0);
  ImageSpec plan;
  plan.kind = "detection";
  plan.name = "detection_example.jpg";
  plan.scene = std::move(s);
  plan.format = FileFormat::kJpeg75;
  plan.noise_seed = 2014;
  return plan;
}

std::vector<ImageSpec> SpeedSpecs(std::uint64_t seed) {
  std::vector<ImageSpec> out;
  const int sizes[2][2] = {{6000, 4000}, {2448, 1632}};
  const char* names[2] = {"speed_24mp.png", "speed_4mp.png"};
  for (int k = 0; k < 2; ++k) {
    Random rnd(MixSeed(seed, 0x5EEDu, static_cast<std::uint64_t>(k)));
    Scene s = BaseScene(rnd);
    s.width = sizes[k][0];
    s.height = sizes[k][1];
    s.radius = rnd.Uniform(0.40, 0.46) * s.height;
    PlaceWholeDisk(rnd, s, kMargin);
    AddSpots(rnd, s, 3, 8, 1, 2);
    ImageSpec plan;
    plan.kind = "speed";
    plan.name = names[k];
    plan.scene = std::move(s);
    plan.format = FileFormat::kPng8;
    plan.noise_seed = rnd.Next();
    out.push_back(std::move(plan));
  }
  return out;
}

}  // namespace vorla::synth
