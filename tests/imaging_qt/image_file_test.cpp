// SPDX-License-Identifier: GPL-3.0-or-later
// Image files into the buffer through QtGui: grey and colour, 8 and 16
// bits kept, transparency as no data, the kinds Qt reads, FITS told by its
// content; and the disk found in the generated fixture images within their
// tolerance.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fits_writer.h"
#include "imaging/disk_finder.h"
#include "imaging_qt/image_file.h"
#include "test_dir.h"

namespace vorla::imaging {
namespace {

// Luma of 8-bit values is exact to float rounding.
constexpr float kLumaTolerance = 1e-3f;
// The disk in the fixture images: their truth is given to 0.01 px; the
// accuracy benchmark (bench/README.md) finds errors below 0.05 px.
constexpr double kFixtureTolerancePx = 0.1;

LoadedImage Load(const std::string& path) {
  LoadedImage out;
  std::string reason;
  EXPECT_TRUE(imaging_qt::LoadImageFile(path, out, reason)) << path << ": " << reason;
  return out;
}

TEST(ImageFile, GreyKeepsItsDepth) {
  const vorla::test::TempDir dir;
  QImage grey8(4, 3, QImage::Format_Grayscale8);
  QImage grey16(4, 3, QImage::Format_Grayscale16);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      grey8.scanLine(y)[x] = static_cast<uchar>(10 * x + 50 * y);
      reinterpret_cast<quint16*>(grey16.scanLine(y))[x] =
          static_cast<quint16>(1001 * x + 20000 * y + 7);
    }
  }
  struct Case {
    const char* Name;
    const QImage* Image;
    const char* Format;
    bool Sixteen;
  };
  const Case cases[] = {{"grey8.png", &grey8, "png", false},
                        {"grey8.bmp", &grey8, "bmp", false},
                        {"grey8.tif", &grey8, "tiff", false},
                        {"grey16.png", &grey16, "png", true},
                        {"grey16.tif", &grey16, "tiff", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(c.Image->save(QString::fromStdString(dir.File(c.Name)), c.Format)) << c.Name;
    const LoadedImage loaded = Load(dir.File(c.Name));
    ASSERT_EQ(loaded.Image.Width, 4) << c.Name;
    ASSERT_EQ(loaded.Image.Height, 3) << c.Name;
    EXPECT_FALSE(loaded.IsFits);
    EXPECT_EQ(loaded.Image.SourceBits, c.Sixteen ? 16 : 8) << c.Name;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const float want = c.Sixteen ? static_cast<float>(1001 * x + 20000 * y + 7)
                                     : static_cast<float>(10 * x + 50 * y);
        EXPECT_EQ(loaded.Image.At(x, y), want) << c.Name << " " << x << "," << y;
      }
    }
  }
}

// Colour becomes luma 0.2126 R + 0.7152 G + 0.0722 B (ITU-R BT.709) of the
// stored values, at 8 or 16 bits; a fully transparent pixel is no data.
TEST(ImageFile, ColourBecomesLuma) {
  const vorla::test::TempDir dir;
  QImage rgb(2, 2, QImage::Format_ARGB32);
  rgb.setPixel(0, 0, qRgba(200, 100, 50, 255));
  rgb.setPixel(1, 0, qRgba(0, 0, 255, 255));
  rgb.setPixel(0, 1, qRgba(255, 255, 255, 255));
  rgb.setPixel(1, 1, qRgba(90, 90, 90, 0));
  ASSERT_TRUE(rgb.save(QString::fromStdString(dir.File("rgb.png")), "png"));
  const LoadedImage a = Load(dir.File("rgb.png"));
  EXPECT_NEAR(a.Image.At(0, 0), 0.2126f * 200 + 0.7152f * 100 + 0.0722f * 50, kLumaTolerance);
  EXPECT_NEAR(a.Image.At(1, 0), 0.0722f * 255, kLumaTolerance);
  EXPECT_NEAR(a.Image.At(0, 1), 255.0f, kLumaTolerance);
  EXPECT_TRUE(std::isnan(a.Image.At(1, 1)));

  QImage rgb16(2, 2, QImage::Format_RGBX64);
  rgb16.fill(QColor::fromRgba64(65535, 65535, 65535));
  rgb16.setPixelColor(0, 0, QColor::fromRgba64(40000, 20000, 1000));
  ASSERT_TRUE(rgb16.save(QString::fromStdString(dir.File("rgb16.png")), "png"));
  const LoadedImage b = Load(dir.File("rgb16.png"));
  EXPECT_EQ(b.Image.SourceBits, 16);
  EXPECT_NEAR(b.Image.At(0, 0), 0.2126f * 40000 + 0.7152f * 20000 + 0.0722f * 1000, 0.05f);
  EXPECT_NEAR(b.Image.At(1, 0), 65535.0f, 0.05f);
}

// The kind of file is told by its content, not its name.
TEST(ImageFile, KindByContent) {
  const vorla::test::TempDir dir;
  ASSERT_TRUE(
      imaging::test::WriteFits(dir.File("really-fits.png"), 16, {3, 2}, {1, 2, 3, 4, 5, 6}, {}));
  const LoadedImage fits = Load(dir.File("really-fits.png"));
  EXPECT_TRUE(fits.IsFits);
  EXPECT_EQ(fits.Image.At(0, 1), 1.0f);  // first FITS row at the bottom

  QImage grey(3, 2, QImage::Format_Grayscale8);
  grey.fill(77);
  ASSERT_TRUE(grey.save(QString::fromStdString(dir.File("really-png.fits")), "png"));
  const LoadedImage png = Load(dir.File("really-png.fits"));
  EXPECT_FALSE(png.IsFits);
  EXPECT_EQ(png.Image.At(2, 1), 77.0f);
}

TEST(ImageFile, Refusals) {
  const vorla::test::TempDir dir;
  { std::ofstream(dir.File("empty.png")); }
  { std::ofstream(dir.File("text.jpg")) << "not a picture"; }
  QImage one(1, 1, QImage::Format_Grayscale8);
  one.fill(3);
  ASSERT_TRUE(one.save(QString::fromStdString(dir.File("one.png")), "png"));
  struct Case {
    const char* File;
    const char* Said;
  };
  const Case cases[] = {{"empty.png", "empty"},
                        {"text.jpg", "not a readable image"},
                        {"one.png", "1-pixel"},
                        {"missing.png", "cannot open"}};
  for (const Case& c : cases) {
    LoadedImage out;
    std::string reason;
    EXPECT_FALSE(imaging_qt::LoadImageFile(dir.File(c.File), out, reason)) << c.File;
    EXPECT_NE(reason.find(c.Said), std::string::npos) << c.File << ": " << reason;
  }
}

// The generated fixture images (tools/gen_solar_images): clean, JPEG with
// spots, 16-bit, cut by the frame, a negative on a light sky, FITS, and a
// colour JPEG with cloud; their truth in truth.csv.
TEST(ImageFile, DiskInTheFixtureImages) {
  const std::string folder = VORLA_TEST_FIXTURES "/images/";
  std::ifstream truth(folder + "truth.csv");
  ASSERT_TRUE(truth.is_open());
  std::string line;
  // Lines end with CR LF (RFC 4180).
  const auto next = [&] {
    if (!std::getline(truth, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  ASSERT_TRUE(next());
  ASSERT_EQ(line, "file,kind,width,height,centre_x,centre_y,radius");
  int images = 0;
  while (next()) {
    std::istringstream fields(line);
    std::string file, kind, w, h, cx, cy, r;
    std::getline(fields, file, ',');
    std::getline(fields, kind, ',');
    std::getline(fields, w, ',');
    std::getline(fields, h, ',');
    std::getline(fields, cx, ',');
    std::getline(fields, cy, ',');
    std::getline(fields, r, ',');
    const LoadedImage loaded = Load(folder + file);
    EXPECT_EQ(loaded.Image.Width, std::stoi(w)) << file;
    EXPECT_EQ(loaded.Image.Height, std::stoi(h)) << file;
    DiskFit fit;
    const char* error = FindDisk(ViewOf(loaded.Image), fit);
    ASSERT_EQ(error, nullptr) << file << ": " << error;
    EXPECT_NEAR(fit.Disk.CentreX, std::stod(cx), kFixtureTolerancePx) << file;
    EXPECT_NEAR(fit.Disk.CentreY, std::stod(cy), kFixtureTolerancePx) << file;
    EXPECT_NEAR(fit.Disk.Radius, std::stod(r), kFixtureTolerancePx) << file;
    ++images;
  }
  EXPECT_EQ(images, 7);
}

}  // namespace
}  // namespace vorla::imaging
