// SPDX-License-Identifier: GPL-3.0-or-later
// Detection on small drawn disks that each hold one fault the real files
// showed: a cluster of faint cores on a coarse, noisy image (an archive
// image of 512 pixels), a piece of penumbra cut off by a light bridge (an
// archive image of 4096 pixels), faint spots under streaks of thin cloud
// finer than the local background (a webcam frame). The disks are drawn
// pixel by pixel: a linear limb darkening, the features as flat discs of
// known contrast, Gaussian noise from a fixed seed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/constants.h"
#include "detection/spot_detection.h"

namespace {

using vorla::detection::DetectionInput;
using vorla::detection::DetectionOptions;
using vorla::detection::DetectionResult;
using vorla::detection::DetectSpots;

// A flat disc of contrast `level` (intensity / quiet Sun) drawn over what
// is there: every pixel whose centre lies within `radius` of (x, y), the
// x distance counted 1 / Squash times (an ellipse of semi-axes Radius
// Squash across and Radius down, as a spot foreshortened towards the east
// or west limb).
struct Disc {
  double X, Y, Radius, Level;
  double Squash = 1;
};

// A dark rectangle x0..x1, y0..y1 (pixels from the disk's centre) of
// contrast `level`: a misplaced tile's piece.
struct Box {
  int X0, Y0, X1, Y1;
  double Level;
};

// A lane of quiet Sun one `width` wide across the picture at x = X0 .. X0
// + width - 1 (a light bridge through a spot), drawn after the discs.
struct Lane {
  int X0 = -1, Width = 0;
};

struct DrawnDisk {
  int Size = 440;
  double Radius = 200;
  double Noise = 0.01;           // sigma of one pixel, share of the quiet Sun
  double Streaks = 0;            // depth of sinusoidal cloud streaks (0: none)
  double StreakWavelength = 60;  // pixels
  std::vector<Disc> Discs;       // centres relative to the disk's centre
  std::vector<Box> Boxes;        // relative to the disk's centre
  Lane Bridge;                   // relative to the disk's centre
};

// Standard normal deviates from a fixed 64-bit linear congruential
// sequence (Knuth's MMIX constants) by Box and Muller's transform: the
// same picture on every machine.
class FixedNormal {
 public:
  double Next() {
    const double u1 = (static_cast<double>(Step() >> 11) + 0.5) / 9007199254740992.0;
    const double u2 = (static_cast<double>(Step() >> 11) + 0.5) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * vorla::kPi * u2);
  }

 private:
  std::uint64_t Step() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_;
  }
  std::uint64_t state_ = 0x5eedULL;
};

// The picture (kept until the next one) and the detection's input: the
// disk known, no instant (groups by distance on the disk).
DetectionInput DrawFaultDisk(const DrawnDisk& d, std::vector<float>& pixels) {
  const double c = (d.Size - 1) / 2.0;
  pixels.assign(static_cast<std::size_t>(d.Size) * static_cast<std::size_t>(d.Size), 0.0f);
  FixedNormal normal;
  for (int y = 0; y < d.Size; ++y) {
    for (int x = 0; x < d.Size; ++x) {
      const double dx = x - c, dy = y - c;
      const double r2 = (dx * dx + dy * dy) / (d.Radius * d.Radius);
      float& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(d.Size) +
                        static_cast<std::size_t>(x)];
      if (r2 >= 1) {
        p = 5.0f;  // sky
        continue;
      }
      const double mu = std::sqrt(1.0 - r2);
      double contrast = 1.0;
      for (const Disc& s : d.Discs) {
        if (std::hypot((dx - s.X) / s.Squash, dy - s.Y) <= s.Radius) {
          contrast = std::min(contrast, s.Level);
        }
      }
      for (const Box& b : d.Boxes) {
        if (dx >= b.X0 && dx <= b.X1 && dy >= b.Y0 && dy <= b.Y1) {
          contrast = std::min(contrast, b.Level);
        }
      }
      const int lx = static_cast<int>(std::lround(dx));
      if (d.Bridge.Width > 0 && lx >= d.Bridge.X0 && lx < d.Bridge.X0 + d.Bridge.Width) {
        contrast = 1.0;
      }
      const double cloud =
          1.0 -
          d.Streaks * (0.5 + 0.5 * std::sin(2.0 * vorla::kPi * (x + 0.6 * y) / d.StreakWavelength));
      const double quiet = 200.0 * (0.4 + 0.6 * mu) * cloud;
      p = static_cast<float>(quiet * (contrast + d.Noise * normal.Next()));
    }
  }
  DetectionInput in;
  in.Image = vorla::imaging::ImageView{pixels.data(), d.Size, d.Size, d.Size};
  in.Disk = vorla::imaging::Circle{c, c, d.Radius};
  return in;
}

// One table row: a drawn disk and the features and spots (f) detection
// must give.
struct FaultCase {
  const char* Name;
  DrawnDisk Disk;
  int Features, Spots;
};

// A coarse disk (radius 200 px: about 5 arcsec a pixel, a pixel 4 MSH at
// the centre) with the noise of the 512-pixel archive image, 2.4 % a pixel,
// so that the masks read it smoothed. Its cores are two pixels each at a
// contrast of 0.65, as the real image's faint pore (0.57 and 0.81) and the
// cores of its clusters (0.62-0.79 at their darkest): the smoothing spreads
// each below the masks' smallest feature of 3 pixels. The disk's pixel
// centres lie at half-integer offsets from its centre, so a disc of radius
// 0.6 centred on a whole x and a half y covers two pixels. Reference: the
// cores drawn.
std::vector<FaultCase> CoarseCases() {
  DrawnDisk base;
  base.Noise = 0.024;
  std::vector<FaultCase> c;
  c.push_back({"no_spot", base, 0, 0});
  DrawnDisk one = base;
  one.Discs = {{-60, 40.5, 0.6, 0.65}};
  c.push_back({"one_core", one, 1, 1});
  DrawnDisk two = base;
  two.Discs = {{40, -29.5, 0.6, 0.65}, {44, -29.5, 0.6, 0.65}};  // two pixels between
  c.push_back({"cluster_of_two_cores", two, 2, 2});
  DrawnDisk three = base;
  three.Discs = {{-20, 90.5, 0.6, 0.65}, {-16, 90.5, 0.6, 0.65}, {-18, 94.5, 0.6, 0.65}};
  c.push_back({"cluster_of_three_cores", three, 3, 3});
  return c;
}

TEST(RealFileFaults, CoresOfACoarseNoisyImageCountOneEach) {
  for (const FaultCase& fc : CoarseCases()) {
    SCOPED_TRACE(fc.Name);
    std::vector<float> pixels;
    const DetectionResult r = DetectSpots(DrawFaultDisk(fc.Disk, pixels), DetectionOptions{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_TRUE(r.Model.Smoothed);
    EXPECT_EQ(static_cast<int>(r.Features.size()), fc.Features);
    EXPECT_EQ(r.Counts.Spots, fc.Spots);
    EXPECT_EQ(r.Counts.Groups, fc.Spots > 0 ? 1 : 0);
  }
}

// A spot drawn on a finer disk (radius 360 px, 2.7 arcsec a pixel): umbra
// of 6 px at 0.3, penumbra of 16 px at 0.75, with a lane of quiet Sun one
// pixel wide through the penumbra 11 px east of the centre (a light
// bridge) that cuts off a piece without umbra (about 70 pixels). Reference:
// one umbra drawn, one spot; a second spot with its own umbra across the
// same lane stays a spot.
std::vector<FaultCase> BridgeCases() {
  DrawnDisk base;
  base.Size = 760;
  base.Radius = 360;
  base.Noise = 0.005;
  std::vector<FaultCase> c;
  DrawnDisk cut = base;
  cut.Discs = {{0, 0, 16, 0.75}, {0, 0, 6, 0.3}};
  cut.Bridge = {11, 1};
  c.push_back({"penumbra_cut_by_a_bridge", cut, 1, 1});
  DrawnDisk wide = cut;
  wide.Bridge = {11, 4};  // a lane of 4 px: 11 arcsec, a gap, not a bridge
  c.push_back({"penumbra_beyond_a_wide_lane", wide, 2, 2});
  DrawnDisk pair = base;
  pair.Discs = {{0, 0, 9, 0.75}, {0, 0, 4, 0.3}, {19, 0, 9, 0.75}, {19, 0, 4, 0.3}};
  pair.Bridge = {10, 1};
  c.push_back({"two_spots_across_a_bridge", pair, 2, 2});
  return c;
}

TEST(RealFileFaults, PenumbraCutByALightBridgeIsNoSpotOfItsOwn) {
  for (const FaultCase& fc : BridgeCases()) {
    SCOPED_TRACE(fc.Name);
    std::vector<float> pixels;
    const DetectionResult r = DetectSpots(DrawFaultDisk(fc.Disk, pixels), DetectionOptions{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(static_cast<int>(r.Features.size()), fc.Features);
    EXPECT_EQ(r.Counts.Spots, fc.Spots);
  }
}

// Streaks of thin cloud 10 % deep, 90 px from one to the next (each about
// 45 px wide, as the cloudy webcam frame's 30-60 px: finer than what the
// local background's cells of a radius / 8, 45 px, follow) raise the
// scatter of the contrast to 5 % and the threshold with it to 0.73; a
// pair of faint pores (contrast 0.84, radius 4 px, 14 px apart) lies under
// them. Reference: the pores drawn; nothing on the spotless disk.
std::vector<FaultCase> CloudCases() {
  DrawnDisk base;
  base.Size = 760;
  base.Radius = 360;
  base.Noise = 0.004;
  base.Streaks = 0.10;
  base.StreakWavelength = 90;
  std::vector<FaultCase> c;
  c.push_back({"cloud_no_spot", base, 0, 0});
  DrawnDisk pair = base;
  pair.Discs = {{60, -40, 4, 0.84}, {74, -36, 4, 0.84}};
  c.push_back({"cloud_faint_pair", pair, 2, 2});
  return c;
}

TEST(RealFileFaults, FaintSpotsUnderStreaksOfCloud) {
  for (const FaultCase& fc : CloudCases()) {
    SCOPED_TRACE(fc.Name);
    std::vector<float> pixels;
    const DetectionResult r = DetectSpots(DrawFaultDisk(fc.Disk, pixels), DetectionOptions{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_LT(r.Model.NoiseSigma, 0.015);  // the streaks followed, not taken for noise
    EXPECT_EQ(static_cast<int>(r.Features.size()), fc.Features);
    EXPECT_EQ(r.Counts.Spots, fc.Spots);
  }
}

// A spot foreshortened near the east limb is an ellipse 6 px across and
// 20 px down (as a generated scene's spot at mu 0.3 that was taken for a
// straight edge); as pixels show it, its sides keep one column over 12
// rows, as long as a straight edge must be, but shorter than the straight
// side of a misplaced tile's piece of the same size. Drawn on the finer
// disk (radius 360 px, noise 0.5 %) at 0.6 of its radius east of the
// centre. Reference: the ellipse is a spot; the rectangle is listed apart
// as straight-edged.
std::vector<FaultCase> EdgeCases() {
  DrawnDisk base;
  base.Size = 760;
  base.Radius = 360;
  base.Noise = 0.005;
  std::vector<FaultCase> c;
  DrawnDisk ellipse = base;
  ellipse.Discs = {{-216, 0, 9.7, 0.7, 0.33}};
  c.push_back({"foreshortened_spot", ellipse, 1, 1});
  DrawnDisk box = base;
  box.Boxes = {{-219, -8, -214, 9, 0.7}};
  c.push_back({"tile_piece", box, 0, 0});
  return c;
}

TEST(RealFileFaults, ForeshortenedSpotIsNoStraightEdge) {
  for (const FaultCase& fc : EdgeCases()) {
    SCOPED_TRACE(fc.Name);
    std::vector<float> pixels;
    const DetectionResult r = DetectSpots(DrawFaultDisk(fc.Disk, pixels), DetectionOptions{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(static_cast<int>(r.Features.size()), fc.Features);
    EXPECT_EQ(r.Counts.Spots, fc.Spots);
    EXPECT_EQ(r.Rejected.size(), fc.Features == 0 ? 1u : 0u);
  }
}

}  // namespace
