// SPDX-License-Identifier: GPL-3.0-or-later
// The disk where there is no sky: archive images whose pixels off the disk
// are NaN, BLANK or a constant 0 and whose disk nearly fills the frame, cut
// by it or not, and small images; read from FITS files where the file
// carries the missing pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fits_writer.h"
#include "imaging/disk_finder.h"
#include "imaging/fits_reader.h"
#include "synthetic_disk.h"
#include "test_dir.h"

namespace vorla::imaging::test {
namespace {

// Centre and radius within this of the truth (pixels), the goal for these
// images.
constexpr double kNoSkyTolerance = 0.3;
// BLANK of the 16-bit files.
constexpr double kBlank = -32768;

// kNegative: a constant fill below every value of the disk, as a float
// FITS file without BLANK may have.
enum class Missing { kNone, kNaN, kBlank16, kZero, kNegative };

struct NoSkyCase {
  const char* Name;
  SyntheticDisk Disk;
  Missing Off;
};

// A 100 x 100 archive image: limb darkening, noise, two spots, the disk
// `gap` pixels from the left edge (pixel centres).
SyntheticDisk Archive(double gap) {
  SyntheticDisk s;
  s.Width = 100;
  s.Height = 100;
  s.Radius = 47.3;
  s.CentreX = gap + s.Radius;
  s.CentreY = 50.2;
  s.Bits = 0;
  s.DiskLevel = 52000;
  s.Background = 0;
  s.Noise = 150;
  s.Spots = {{40, 45, 3, 0.3}, {60, 70, 2, 0.4}};
  return s;
}

std::vector<NoSkyCase> NoSkyCases() {
  std::vector<NoSkyCase> cases;
  cases.push_back(
      {"float FITS, NaN off the disk, 2 px from the frame", Archive(2.0), Missing::kNaN});
  cases.push_back(
      {"float FITS, NaN off the disk, 0.6 px from the frame", Archive(0.6), Missing::kNaN});
  {
    SyntheticDisk s = Archive(1.5);
    s.DiskLevel = 30000;
    cases.push_back({"16-bit FITS, BLANK off the disk", s, Missing::kBlank16});
  }
  {
    SyntheticDisk s = Archive(3.0);
    s.Bits = 8;
    s.DiskLevel = 220;
    s.Noise = 2;
    cases.push_back({"8 bits, 0 off the disk", s, Missing::kZero});
  }
  cases.push_back({"float, -5000 off the disk", Archive(2.5), Missing::kNegative});
  {
    SyntheticDisk s = Archive(2.0);
    s.CentreX = 45.0;
    s.CentreY = 53.5;
    s.Radius = 52.0;  // cut at the top, bottom and left
    cases.push_back({"NaN off the disk, cut by the frame", s, Missing::kNaN});
  }
  {
    SyntheticDisk s;
    s.Width = 64;
    s.Height = 64;
    s.CentreX = 31.7;
    s.CentreY = 32.4;
    s.Radius = 25.0;
    s.Noise = 2;
    cases.push_back({"64 x 64, radius 25, a dark sky", s, Missing::kNone});
  }
  {
    SyntheticDisk s;
    s.Width = 64;
    s.Height = 64;
    s.CentreX = 31.2;
    s.CentreY = 31.9;
    s.Radius = 25.0;
    s.Bits = 0;
    s.DiskLevel = 1000;
    s.Background = 0;
    s.Noise = 5;
    cases.push_back({"64 x 64, radius 25, NaN off the disk", s, Missing::kNaN});
  }
  return cases;
}

// The image as the file would hold it: pixels whose centre lies beyond
// the radius made NaN, BLANK or 0; FITS cases written and read back.
ImageBuffer Prepare(const NoSkyCase& c, const vorla::test::TempDir& dir) {
  ImageBuffer image = Render(c.Disk);
  const SyntheticDisk& s = c.Disk;
  auto off = [&s](int x, int y) { return std::hypot(x - s.CentreX, y - s.CentreY) > s.Radius; };
  if (c.Off == Missing::kNone) return image;
  if (c.Off == Missing::kZero || c.Off == Missing::kNegative) {
    const float fill = c.Off == Missing::kZero ? 0.0f : -5000.0f;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x)
        if (off(x, y)) image.At(x, y) = fill;
    return image;
  }
  // FITS rows from the bottom.
  std::vector<double> raw;
  for (int row = image.Height - 1; row >= 0; --row) {
    for (int x = 0; x < image.Width; ++x) {
      const double v = image.At(x, row);
      if (c.Off == Missing::kNaN) {
        raw.push_back(off(x, row) ? std::nan("") : v);
      } else {
        raw.push_back(off(x, row) ? kBlank : std::round(v));
      }
    }
  }
  const bool blank = c.Off == Missing::kBlank16;
  const std::string path = dir.File("archive.fits");
  std::vector<FitsCard> cards;
  if (blank) cards.push_back({"BLANK", "-32768"});
  EXPECT_TRUE(WriteFits(path, blank ? 16 : -32, {image.Width, image.Height}, raw, cards));
  ImageBuffer read;
  FitsHeader header;
  std::string reason;
  EXPECT_TRUE(ReadFits(path, read, header, reason)) << reason;
  return read;
}

TEST(NoSkyDisk, BorderOfTheDataIsTheLimb) {
  const vorla::test::TempDir dir;
  for (const NoSkyCase& c : NoSkyCases()) {
    const ImageBuffer image = Prepare(c, dir);
    ASSERT_EQ(image.Width, c.Disk.Width) << c.Name;
    if (c.Off == Missing::kNaN || c.Off == Missing::kBlank16) {
      ASSERT_TRUE(std::isnan(image.At(0, 0))) << c.Name << ": the corner has no data";
    }
    DiskFit fit;
    const char* error = FindDisk(ViewOf(image), fit);
    ASSERT_EQ(error, nullptr) << c.Name << ": " << error;
    EXPECT_NEAR(fit.Disk.CentreX, c.Disk.CentreX, kNoSkyTolerance) << c.Name;
    EXPECT_NEAR(fit.Disk.CentreY, c.Disk.CentreY, kNoSkyTolerance) << c.Name;
    EXPECT_NEAR(fit.Disk.Radius, c.Disk.Radius, kNoSkyTolerance) << c.Name;
  }
}

// A border of the data that is not a limb is not taken for one: a frame
// whose data stops along straight lines, with no disk in it.
TEST(NoSkyDisk, StraightBorderIsNoLimb) {
  ImageBuffer image;
  image.Resize(120, 100);
  NoiseSource random(3);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      image.At(x, y) = x < 30 || y > 80 ? kNoData : static_cast<float>(500 + 5 * random.Normal());
    }
  }
  DiskFit fit;
  EXPECT_NE(FindDisk(ViewOf(image), fit), nullptr);
}

}  // namespace
}  // namespace vorla::imaging::test
