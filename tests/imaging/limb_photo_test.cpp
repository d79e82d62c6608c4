// SPDX-License-Identifier: GPL-3.0-or-later
// The limb as real photographs and archives show it: a band of faint sky
// between the limb and a border without data, a disk cut by the frame on a
// grey sky in uneven light, a limb darker on one side; and a "disk" too
// small to measure refused.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/disk_finder.h"
#include "synthetic_disk.h"

namespace vorla::imaging::test {
namespace {

// Centre and radius within these of the truth (pixels).
// The limb against a sky band 2 px wide: the goal for such archive images.
constexpr double kSkyBandTolerance = 0.3;
// A fifth of the limb in the frame: its chord constrains the centre along
// it less than across, by about the ratio of radius to sagitta.
constexpr double kPartialTolerance = 0.3;
// A whole disk with one side of its limb darker.
constexpr double kDarkSideTolerance = 0.1;

constexpr double kHalfTurn = 3.141592653589793;

struct LimbCase {
  const char* Name;
  SyntheticDisk Disk;
  // Pixels farther than this from the centre are without data (NaN); 0:
  // none.
  double NoDataBeyond = 0;
  // The limb darker on one side: the picture multiplied by 1 - depth *
  // ((1 + cos(a - towards)) / 2)^2 * exp(-(d / 0.1)^2 / 2), a the angle
  // about the centre, d the distance from the limb in radii.
  double DarkDepth = 0;
  double DarkTowards = 0;
  double Tolerance = 0;
};

// The sky band of an archive's float image, as in sunpy's
// resampled_hmi.fits: a 100 x 100 frame, the disk 46.9 px in radius, the
// sky about 1 % of the disk's centre, NaN from `band` px beyond the limb
// (2.1 px in that file).
LimbCase SkyBandCase(double band, double blur) {
  LimbCase c{"", {}, 0, 0, 0, kSkyBandTolerance};
  SyntheticDisk& s = c.Disk;
  s.Width = 100;
  s.Height = 100;
  s.CentreX = 49.38;
  s.CentreY = 49.58;
  s.Radius = 46.9;
  s.Bits = 0;
  s.DiskLevel = 55000;
  s.Background = 600;
  s.Noise = 300;
  s.Blur = blur;
  s.Spots = {{40, 45, 3, 0.3}};
  c.NoDataBeyond = s.Radius + band;
  return c;
}

// A webcam's frame: 640 x 480, a disk of radius 410 px with 80 % of its
// limb outside the frame, a grey sky at 40 % of the disk, a bright patch
// in the middle of the frame and a gradient, a soft limb.
LimbCase PartialCase(double centreX, double centreY) {
  LimbCase c{"", {}, 0, 0, 0, kPartialTolerance};
  SyntheticDisk& s = c.Disk;
  s.Width = 640;
  s.Height = 480;
  s.CentreX = centreX;
  s.CentreY = centreY;
  s.Radius = 410.3;
  s.DiskLevel = 200;
  s.LimbDarkening = 0.7;
  s.Background = 80;
  s.GradientX = -0.03;
  s.GradientY = 0.02;
  s.Vignetting = 0.35;
  s.Blur = 1.2;
  s.Noise = 3;
  s.Spots = {{centreX + 300, centreY - 100, 4, 0.3}};
  return c;
}

std::vector<LimbCase> LimbCases() {
  std::vector<LimbCase> cases;
  {
    LimbCase c = SkyBandCase(2.1, 0.0);
    c.Name = "sky band of 2.1 px inside a NaN border";
    cases.push_back(c);
  }
  {
    LimbCase c = SkyBandCase(2.0, 0.5);
    c.Name = "sky band of 2 px inside a NaN border, soft limb";
    cases.push_back(c);
  }
  {
    LimbCase c = SkyBandCase(3.5, 0.0);
    c.Disk.Width = 420;
    c.Disk.Height = 400;
    c.Disk.CentreX = 209.7;
    c.Disk.CentreY = 199.2;
    c.Disk.Radius = 194.6;
    c.NoDataBeyond = c.Disk.Radius + 3.5;
    c.Name = "sky band of 3.5 px inside a NaN border, larger disk";
    cases.push_back(c);
  }
  {
    LimbCase c = PartialCase(120.2, 325.7);
    c.Name = "a fifth of the limb on the right, grey sky, uneven light";
    cases.push_back(c);
  }
  {
    LimbCase c = PartialCase(382.6, 490.4);
    c.Name = "the top of the limb, cut on both sides, grey sky, uneven light";
    cases.push_back(c);
  }
  for (const double towards : {0.5 * kHalfTurn, 1.2}) {
    LimbCase c{"the limb 50 % darker on one side", {}, 0, 0.5, towards, kDarkSideTolerance};
    SyntheticDisk& s = c.Disk;
    s.Width = 400;
    s.Height = 300;
    s.CentreX = 201.3;
    s.CentreY = 148.7;
    s.Radius = 110.4;
    s.Noise = 2;
    s.Blur = 0.8;
    cases.push_back(c);
  }
  return cases;
}

// Renders a case: the disk without noise as floats, the darker side, the
// noise and 8-bit rounding, then the pixels without data.
ImageBuffer RenderLimbCase(const LimbCase& c) {
  SyntheticDisk s = c.Disk;
  const std::int32_t bits = s.Bits;
  const double noise = s.Noise;
  s.Bits = 0;
  s.Noise = 0;
  ImageBuffer image = Render(s);
  NoiseSource random(s.Seed);
  for (std::int32_t y = 0; y < image.Height; ++y) {
    for (std::int32_t x = 0; x < image.Width; ++x) {
      const double dx = x - s.CentreX, dy = y - s.CentreY;
      const double r = std::hypot(dx, dy);
      double v = image.At(x, y);
      if (c.DarkDepth > 0 && r > 0) {
        const double side =
            0.5 * (1.0 + (dx * std::cos(c.DarkTowards) + dy * std::sin(c.DarkTowards)) / r);
        const double d = (r / s.Radius - 1.0) / 0.1;
        v *= 1.0 - c.DarkDepth * side * side * std::exp(-0.5 * d * d);
      }
      v += noise * random.Normal();
      if (bits == 8) v = std::clamp(std::round(v), 0.0, 255.0);
      image.At(x, y) = static_cast<float>(v);
      if (c.NoDataBeyond > 0 && r > c.NoDataBeyond) image.At(x, y) = kNoData;
    }
  }
  return image;
}

TEST(LimbOfPhotographs, FindsTheIntensityLimb) {
  for (const LimbCase& c : LimbCases()) {
    const ImageBuffer image = RenderLimbCase(c);
    DiskFit fit;
    const char* error = FindDisk(ViewOf(image), fit);
    ASSERT_EQ(error, nullptr) << c.Name << ": " << error;
    EXPECT_NEAR(fit.Disk.CentreX, c.Disk.CentreX, c.Tolerance) << c.Name;
    EXPECT_NEAR(fit.Disk.CentreY, c.Disk.CentreY, c.Tolerance) << c.Name;
    EXPECT_NEAR(fit.Disk.Radius, c.Disk.Radius, c.Tolerance) << c.Name;
  }
}

// A bar of 9 px across a 100000 x 10 frame (it was once taken for a disk
// 5.3 px in radius), disks of 4 and 9 px in radius: each refused, and a
// limb found smaller than the bound refused with the bound in the message.
// A disk of 12 px is still measured.
TEST(LimbOfPhotographs, RefusesADiskTooSmallToMeasure) {
  EXPECT_EQ(kLeastDiskRadiusPx, 10.0);  // the bound the message states
  EXPECT_NE(std::string(kTooSmallDisk).find("10 px"), std::string::npos);
  ImageBuffer bar;
  bar.Resize(100000, 10);
  std::fill(bar.Pixels.begin(), bar.Pixels.end(), 0.0f);
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 50000; x < 50009; ++x) bar.At(x, y) = 200.0f;
  }
  DiskFit fit;
  EXPECT_STREQ(FindDisk(ViewOf(bar), fit), kTooSmallDisk);

  SyntheticDisk s;
  s.Width = 64;
  s.Height = 64;
  s.CentreX = 31.7;
  s.CentreY = 32.2;
  s.Noise = 1;
  for (const double radius : {4.0, 9.0}) {
    s.Radius = radius;
    const char* error = FindDisk(ViewOf(Render(s)), fit);
    ASSERT_NE(error, nullptr) << "radius " << radius << " fitted as " << fit.Disk.Radius;
    EXPECT_NE(std::string(error).find("no disk"), std::string::npos) << error;
  }
  s.Radius = 12.0;
  const char* error = FindDisk(ViewOf(Render(s)), fit);
  ASSERT_EQ(error, nullptr) << error;
  EXPECT_NEAR(fit.Disk.Radius, s.Radius, kDarkSideTolerance);
}

}  // namespace
}  // namespace vorla::imaging::test
