// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic solar image generator: the disk it draws is where its truth
// file says, in the program's pixel convention, and has the right area and
// limb darkening.

#include <fitsio.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "image_files.h"
#include "scenes.h"
#include "solar_synth.h"

namespace {

using vorla::synth::FileFormat;
using vorla::synth::ImageSpec;
using vorla::synth::Planes;
using vorla::synth::Scene;

// Disk area: the limb pixels are covered on a 16 x 16 grid, so each one's
// coverage is off by well under 1/256 and the errors mostly cancel.
constexpr double kAreaTolerancePx2 = 0.2;
// Centre of light of a noise-free disk against the true centre.
constexpr double kCentroidTolerancePx = 0.002;
// Centre of light of a fixture (noise, small spots, 8-bit steps) against
// its truth row: measured within 0.007 px; far below the finder's goal of 0.1 px.
constexpr double kFixtureCentroidTolerancePx = 0.03;

Scene FlatDisk(int w, int h, double cx, double cy, double r) {
  Scene s;
  s.width = w;
  s.height = h;
  s.centre_x = cx;
  s.centre_y = cy;
  s.radius = r;
  s.limb = {vorla::synth::LimbDarkening{0, 0}, vorla::synth::LimbDarkening{0, 0},
            vorla::synth::LimbDarkening{0, 0}};
  s.disk_level = {1, 1, 1};
  s.sky_level = {0, 0, 0};
  return s;
}

struct Moments {
  double sum = 0, x = 0, y = 0;
};

Moments MomentsOf(const Planes& p, double background = 0) {
  Moments m;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const double v = p.At(0, x, y) - background;
      m.sum += v;
      m.x += v * x;
      m.y += v * y;
    }
  }
  m.x /= m.sum;
  m.y /= m.sum;
  return m;
}

struct DiskCase {
  int width, height;
  double cx, cy, r;
};

// Off-grid centres and radii, a small disk and one that touches the frame.
const DiskCase kDisks[] = {
    {120, 100, 57.3, 44.85, 31.7},
    {64, 64, 31.5, 31.5, 5.2},
    {90, 140, 40.02, 80.91, 39.49},
    {300, 200, 150.77, 99.13, 99.0},
};

TEST(GenSolarImages, FlatDiskHasTheAreaOfItsCircle) {
  for (const DiskCase& c : kDisks) {
    const Planes p = vorla::synth::RenderScene(FlatDisk(c.width, c.height, c.cx, c.cy, c.r));
    const Moments m = MomentsOf(p);
    EXPECT_NEAR(m.sum, std::numbers::pi * c.r * c.r, kAreaTolerancePx2) << "r = " << c.r;
  }
}

// The centre of the top-left pixel is (0, 0), y down: the centre of light of
// a uniform disk in pixel-index coordinates is the true centre.
TEST(GenSolarImages, FlatDiskCentreOfLightIsTheTrueCentre) {
  for (const DiskCase& c : kDisks) {
    const Planes p = vorla::synth::RenderScene(FlatDisk(c.width, c.height, c.cx, c.cy, c.r));
    const Moments m = MomentsOf(p);
    EXPECT_NEAR(m.x, c.cx, kCentroidTolerancePx) << "r = " << c.r;
    EXPECT_NEAR(m.y, c.cy, kCentroidTolerancePx) << "r = " << c.r;
  }
}

// The quadratic law's total light: over the disk <mu> = 2/3 and
// <(1 - mu)^2> = 1/6, so the flux is pi r^2 (1 - u/3 - v/6).
TEST(GenSolarImages, LimbDarkenedFluxFollowsTheQuadraticLaw) {
  struct Law {
    double u, v;
  };
  const Law laws[] = {{0.6, 0.0}, {0.93, -0.23}, {0.75, -0.1}};
  constexpr double kRelativeTolerance = 2e-4;
  for (const Law& law : laws) {
    Scene s = FlatDisk(240, 220, 119.6, 108.3, 97.25);
    s.limb[0] = {law.u, law.v};
    const Moments m = MomentsOf(vorla::synth::RenderScene(s));
    const double expected = std::numbers::pi * s.radius * s.radius * (1 - law.u / 3 - law.v / 6);
    EXPECT_NEAR(m.sum / expected, 1.0, kRelativeTolerance) << "u = " << law.u;
  }
}

// A disk whose centre is r cos(72 deg) inside the right edge has 40 % of its
// limb outside the frame (edge at x = width - 0.5).
TEST(GenSolarImages, FractionOutsideOfACutDisk) {
  const double r = 100.0;
  const int w = 300;
  const double cx = w - 0.5 - r * std::cos(0.4 * std::numbers::pi);
  EXPECT_NEAR(vorla::synth::FractionOutside(cx, 150.0, r, w, 400), 0.40, 1.0 / 3600);
  EXPECT_EQ(vorla::synth::FractionOutside(150.0, 150.0, r, w, 400), 0.0);
}

// SplitMix64 from state 0 gives 0xE220A8397B1DCDAF first (the published
// reference sequence of the generator), so images are the same everywhere.
TEST(GenSolarImages, RandomNumbersAreTheReferenceSequence) {
  vorla::synth::Random r(0);
  EXPECT_EQ(r.Next(), 0xE220A8397B1DCDAFULL);
  ImageSpec a, b;
  ASSERT_TRUE(vorla::synth::MakeImageSpec("mixed", 3, 42, a));
  ASSERT_TRUE(vorla::synth::MakeImageSpec("mixed", 3, 42, b));
  EXPECT_EQ(a.scene.centre_x, b.scene.centre_x);
  EXPECT_EQ(a.scene.radius, b.scene.radius);
  EXPECT_EQ(a.noise_seed, b.noise_seed);
  EXPECT_FALSE(vorla::synth::MakeImageSpec("nonsense", 0, 42, a));
}

// Every kind keeps at most 40 % of the limb outside the frame, and all but
// the cut ones (and the images without sky, whose disk the frame cuts in one
// image of four) keep the whole disk inside; a webcam's frame (partial)
// keeps 55-80 % of it outside.
TEST(GenSolarImages, KindsKeepTheirDiskInTheFrame) {
  for (const std::string& kind : vorla::synth::Kinds()) {
    for (int i = 0; i < 20; ++i) {
      ImageSpec plan;
      ASSERT_TRUE(vorla::synth::MakeImageSpec(kind, i, 7, plan));
      const Scene& s = plan.scene;
      const double out =
          vorla::synth::FractionOutside(s.centre_x, s.centre_y, s.radius, s.width, s.height);
      if (kind == "partial") {
        EXPECT_GE(out, 0.55) << plan.name;
        EXPECT_LE(out, 0.80) << plan.name;
        continue;
      }
      EXPECT_LE(out, 0.40) << plan.name;
      if (kind != "cut" && kind != "mixed" && kind != "nodata" && kind != "blank" &&
          kind != "zerofill") {
        EXPECT_EQ(out, 0.0) << plan.name;
      }
    }
  }
}

std::filesystem::path FixtureFolder() {
  return std::filesystem::path(VORLA_TEST_FIXTURES) / "images";
}

struct TruthRow {
  std::string file, kind;
  int width = 0, height = 0;
  double cx = 0, cy = 0, r = 0;
};

std::vector<TruthRow> ReadTruth(const std::filesystem::path& path) {
  std::vector<TruthRow> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    fields.imbue(std::locale::classic());
    TruthRow row;
    std::string cell;
    std::getline(fields, row.file, ',');
    std::getline(fields, row.kind, ',');
    char comma;
    fields >> row.width >> comma >> row.height >> comma >> row.cx >> comma >> row.cy >> comma >>
        row.r;
    rows.push_back(row);
  }
  return rows;
}

// The committed fixtures' truth file is what the generator's fixture set
// says (README: `vorla_gen_solar_images --fixtures`).
TEST(GenSolarImages, FixtureTruthMatchesTheGenerator) {
  const std::vector<TruthRow> rows = ReadTruth(FixtureFolder() / "truth.csv");
  const std::vector<ImageSpec> plans = vorla::synth::FixtureSpecs();
  ASSERT_EQ(rows.size(), plans.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].file, plans[k].name);
    EXPECT_EQ(rows[k].width, plans[k].scene.width);
    EXPECT_EQ(rows[k].height, plans[k].scene.height);
    EXPECT_EQ(rows[k].cx, plans[k].scene.centre_x);
    EXPECT_EQ(rows[k].cy, plans[k].scene.centre_y);
    EXPECT_EQ(rows[k].r, plans[k].scene.radius);
    EXPECT_TRUE(std::filesystem::exists(FixtureFolder() / rows[k].file)) << rows[k].file;
  }
}

Planes ReadWithQt(const std::filesystem::path& path) {
  QImage image(QString::fromStdString(path.string()));
  Planes p;
  if (image.isNull()) return p;
  image = image.convertToFormat(QImage::Format_Grayscale16);
  p.width = image.width();
  p.height = image.height();
  p.channels = 1;
  p.data.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
    for (int x = 0; x < p.width; ++x) p.At(0, x, y) = static_cast<float>(row[x] / 65535.0);
  }
  return p;
}

// Reads a FITS image as displayed: FITS row 1 at the bottom.
Planes ReadFitsDisplayed(const std::filesystem::path& path) {
  Planes p;
  int status = 0;
  fitsfile* f = nullptr;
  fits_open_image(&f, path.string().c_str(), READONLY, &status);
  long axes[2] = {0, 0};
  int naxis = 0;
  fits_get_img_dim(f, &naxis, &status);
  fits_get_img_size(f, 2, axes, &status);
  if (status || naxis != 2) {
    int ignored = 0;
    if (f) fits_close_file(f, &ignored);
    return p;
  }
  std::vector<float> data(static_cast<std::size_t>(axes[0]) * axes[1]);
  float nan = std::nanf("");
  int any_null = 0;
  fits_read_img(f, TFLOAT, 1, static_cast<LONGLONG>(data.size()), &nan, data.data(), &any_null,
                &status);
  fits_close_file(f, &status);
  if (status) return p;
  p.width = static_cast<int>(axes[0]);
  p.height = static_cast<int>(axes[1]);
  p.channels = 1;
  p.data.resize(data.size());
  for (int j = 0; j < p.height; ++j)
    for (int x = 0; x < p.width; ++x)
      p.At(0, x, p.height - 1 - j) = data[static_cast<std::size_t>(j) * p.width + x] / 65535.0f;
  return p;
}

// The sky level: the median of the frame's border pixels.
double BorderMedian(const Planes& p) {
  std::vector<float> border;
  for (int x = 0; x < p.width; ++x) {
    border.push_back(p.At(0, x, 0));
    border.push_back(p.At(0, x, p.height - 1));
  }
  std::nth_element(border.begin(), border.begin() + border.size() / 2, border.end());
  return border[border.size() / 2];
}

// The whole noisy fixtures (disk.fits with two small spots): the centre of light above the sky
// lies on the truth row's centre, read the way the finder reads them (Qt
// for PNG; cfitsio for FITS with the first row at the bottom).
TEST(GenSolarImages, FixtureCentreOfLightMatchesTruth) {
  const std::vector<TruthRow> rows = ReadTruth(FixtureFolder() / "truth.csv");
  int checked = 0;
  for (const TruthRow& row : rows) {
    if (row.file != "clean.png" && row.file != "disk16.png" && row.file != "disk.fits") continue;
    const std::filesystem::path path = FixtureFolder() / row.file;
    const Planes p = row.file.ends_with(".fits") ? ReadFitsDisplayed(path) : ReadWithQt(path);
    ASSERT_EQ(p.width, row.width) << row.file;
    ASSERT_EQ(p.height, row.height) << row.file;
    const Moments m = MomentsOf(p, BorderMedian(p));
    EXPECT_NEAR(m.x, row.cx, kFixtureCentroidTolerancePx) << row.file;
    EXPECT_NEAR(m.y, row.cy, kFixtureCentroidTolerancePx) << row.file;
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

// 16-bit PNG keeps 16 bits (not 8 bits times 257), and a FITS file is
// written bottom row first: its first row is the picture's last.
TEST(GenSolarImages, FilesKeepDepthAndFitsRowOrder) {
  Scene s = FlatDisk(40, 30, 12.3, 8.7, 6.1);  // in the top-left of the picture
  s.limb[0] = {0.6, 0.0};
  s.disk_level = {0.8, 0.8, 0.8};
  const Planes planes = vorla::synth::RenderScene(s);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorla_gen_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  ImageSpec png;
  png.scene = s;
  png.format = FileFormat::kPng16;
  ASSERT_EQ(vorla::synth::WriteImage(planes, png, (dir / "a.png").string()), "");
  const QImage image(QString::fromStdString((dir / "a.png").string()));
  ASSERT_EQ(image.format(), QImage::Format_Grayscale16);
  int not_8bit = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      EXPECT_EQ(row[x], std::lround(planes.At(0, x, y) * 65535.0));
      not_8bit += row[x] % 257 != 0;
    }
  }
  EXPECT_GT(not_8bit, 50);

  for (FileFormat format :
       {FileFormat::kFitsU16, FileFormat::kFitsFloat, FileFormat::kFitsI32, FileFormat::kFitsU8}) {
    ImageSpec fits;
    fits.scene = s;
    fits.format = format;
    const std::filesystem::path path = dir / "a.fits";
    ASSERT_EQ(vorla::synth::WriteImage(planes, fits, path.string()), "");
    const Planes back = ReadFitsDisplayed(path);
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 30);
    const double step = format == FileFormat::kFitsU8 ? 1.0 / 255 : 1.0 / 60000;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const double scale = format == FileFormat::kFitsU16  ? 1.0
                             : format == FileFormat::kFitsU8 ? 255.0 / 65535.0
                                                             : 60000.0 / 65535.0;
        ASSERT_NEAR(back.At(0, x, y) / scale, planes.At(0, x, y), step)
            << "format " << static_cast<int>(format) << " at " << x << "," << y;
      }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
