// SPDX-License-Identifier: GPL-3.0-or-later
// `vorla-calc fit` on real photographs and archive files whose limb is hard
// for a fit, when they are there: the observers' webcam frames with only
// part of the disk in the frame, a grey sky and uneven light
// (../shared/data/photos, or where VORLA_SHARED_DATA says), and Debian's
// sunpy test image whose disk is ringed by a band of sky inside a border
// of NaN. Files that are missing are skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_test_util.h"

namespace vorla::cli::test {
namespace {

// Within this of the reference (pixels). On the webcam frames two
// estimates of our own (below) differ by up to 0.4 px: a limb blurred over
// about 1 px in 8-bit levels, a fifth to a third of it in the frame.
constexpr double kWebcamTolerance = 0.5;
// The goal for a disk inside a band of sky and a border without data.
constexpr double kSkyBandTolerance = 0.3;

struct RealLimb {
  const char* Where;  // "photos" (shared data) or "sunpy" (python3-sunpy's tests)
  const char* File;
  double CentreX, CentreY, Radius;  // pixels, x right, y down as shown
  double Tolerance;
};

// References: the webcam frames' by a robust least-squares circle through
// the limb found on every row (2016-10-05) or column (2016-10-10) as the
// half-way crossing between the sky's and the disk's levels either side
// of the steepest step; the gradient maxima of the image smoothed by 1 px
// gave the same to 0.4 px. The colour FITS is the 2016-10-10 frame (its
// first row at the bottom). resampled_hmi.fits: the radius from its
// header, RSUN_OBS 968.660583 arcsec at CDELT1 20.65575936 arcsec a pixel;
// the centre as the centroid of the pixels brighter than 10000 (the
// header's CRPIX and CRVAL put it 0.2 px away, at 49.62, 49.42).
const RealLimb kRealLimbs[] = {
    {"photos", "smallobs_2016-10-05_1022UT_partial-disk.png", 119.9, 325.9, 410.2,
     kWebcamTolerance},
    {"photos", "smallobs_2016-10-10_0945UT_clouds_partial-disk.png", 383.0, 490.9, 414.5,
     kWebcamTolerance},
    {"photos", "smallobs_2016-10-10_0945UT_clouds_partial-disk_rgb8.fits", 383.0, 490.9, 414.5,
     kWebcamTolerance},
    {"sunpy", "resampled_hmi.fits", 49.40, 49.59, 968.660583 / 20.65575936, kSkyBandTolerance},
};

std::filesystem::path RealFile(const RealLimb& c) {
  if (std::string(c.Where) == "sunpy") {
    return std::filesystem::path("/usr/lib/python3/dist-packages/sunpy/data/test") / c.File;
  }
  return SharedDataDir() / c.Where / c.File;
}

TEST(RealLimbs, FitFromTheLimbThatIsThere) {
  const ScratchDir dir;
  int found = 0;
  for (const RealLimb& c : kRealLimbs) {
    const std::filesystem::path file = RealFile(c);
    if (!std::filesystem::exists(file)) continue;
    ++found;
    const CliRun fit = RunExecutable({"fit", file.string(), "--geometry", "fit"}, dir.Str());
    ASSERT_EQ(fit.Status, 0) << c.File << ": " << fit.Err;
    const Csv f = ParseCsv(fit.Out);
    EXPECT_NEAR(f.Number(0, "centre_x"), c.CentreX, c.Tolerance) << c.File;
    EXPECT_NEAR(f.Number(0, "centre_y"), c.CentreY, c.Tolerance) << c.File;
    EXPECT_NEAR(f.Number(0, "radius"), c.Radius, c.Tolerance) << c.File;
  }
  if (found == 0) GTEST_SKIP() << "none of the real files is here";
}

}  // namespace
}  // namespace vorla::cli::test
