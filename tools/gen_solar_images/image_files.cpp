// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_files.h"

#include <fitsio.h>

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vorla::synth {

namespace {

// Physical units of the floating-point and scaled-integer FITS images:
// full scale is this many counts.
constexpr double kFitsFullScale = 60000.0;
// BSCALE and BZERO of the 32-bit integer FITS images.
constexpr double kFitsBscale = 0.25;
constexpr double kFitsBzero = -1000.0;
constexpr int kJpegQuality = 75;
// Qt's PNG writer turns "quality" into the zlib level, (100 - q) * 9 / 91:
// 80 gives level 1, the fastest that still compresses.
constexpr int kFastPngQuality = 80;

// BLANK of the 16-bit FITS images, and their full scale.
constexpr int kBlank16 = -32768;
constexpr double kBlankFullScale = 30000.0;

int To8(float v) { return static_cast<int>(std::lround(v * 255.0)); }

// Whether a pixel is undefined (beyond plan.nan_beyond radii).
bool Undefined(const ImageSpec& plan, int x, int y) {
  const Scene& s = plan.scene;
  return plan.nan_beyond > 0 &&
         std::hypot(x - s.centre_x, y - s.centre_y) > plan.nan_beyond * s.radius;
}
int To16(float v) { return static_cast<int>(std::lround(v * 65535.0)); }

std::string WriteQt(const Planes& p, const ImageSpec& plan, const std::string& path) {
  QImage image;
  if (plan.format == FileFormat::kPng16) {
    if (p.channels != 1) return "16-bit output is grey only";
    image = QImage(p.width, p.height, QImage::Format_Grayscale16);
    for (int y = 0; y < p.height; ++y) {
      auto* row = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
      for (int x = 0; x < p.width; ++x) row[x] = static_cast<std::uint16_t>(To16(p.At(0, x, y)));
    }
  } else if (p.channels == 1) {
    image = QImage(p.width, p.height, QImage::Format_Grayscale8);
    for (int y = 0; y < p.height; ++y) {
      uchar* row = image.scanLine(y);
      for (int x = 0; x < p.width; ++x) {
        row[x] = Undefined(plan, x, y) ? 0 : static_cast<uchar>(To8(p.At(0, x, y)));
      }
    }
  } else {
    image = QImage(p.width, p.height, QImage::Format_RGB888);
    for (int y = 0; y < p.height; ++y) {
      uchar* row = image.scanLine(y);
      for (int x = 0; x < p.width; ++x)
        for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<uchar>(To8(p.At(c, x, y)));
    }
  }
  const bool jpeg = plan.format == FileFormat::kJpeg75;
  QImageWriter writer(QString::fromStdString(path), jpeg ? "jpeg" : "png");
  if (jpeg) {
    writer.setQuality(kJpegQuality);
  } else if (!plan.compact) {
    writer.setQuality(kFastPngQuality);
  }
  if (!writer.write(image)) return writer.errorString().toStdString();
  return {};
}

std::string FitsError(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  return std::string("cfitsio: ") + text;
}

std::string WriteFits(const Planes& p, const ImageSpec& plan, const std::string& path) {
  if (p.channels != 1) return "FITS output is grey only";
  int status = 0;
  fitsfile* f = nullptr;
  const std::string target = "!" + path;  // '!': replace an existing file
  fits_create_file(&f, target.c_str(), &status);
  if (status) return FitsError(status);

  long axes[2] = {p.width, p.height};
  const std::size_t n = static_cast<std::size_t>(p.width) * p.height;
  // FITS row j (from 1) is the picture's row height - j.
  auto flipped = [&p](std::size_t k, auto convert) {
    const int x = static_cast<int>(k % p.width);
    const int y = p.height - 1 - static_cast<int>(k / p.width);
    return convert(p.At(0, x, y), x, y);
  };
  switch (plan.format) {
    case FileFormat::kFitsU16: {
      fits_create_img(f, USHORT_IMG, 2, axes, &status);
      std::vector<unsigned short> data(n);
      for (std::size_t k = 0; k < n; ++k)
        data[k] =
            flipped(k, [](float v, int, int) { return static_cast<unsigned short>(To16(v)); });
      fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(n), data.data(), &status);
      break;
    }
    case FileFormat::kFitsU8: {
      fits_create_img(f, BYTE_IMG, 2, axes, &status);
      std::vector<unsigned char> data(n);
      for (std::size_t k = 0; k < n; ++k)
        data[k] = flipped(k, [](float v, int, int) { return static_cast<unsigned char>(To8(v)); });
      fits_write_img(f, TBYTE, 1, static_cast<LONGLONG>(n), data.data(), &status);
      break;
    }
    case FileFormat::kFitsFloat: {
      fits_create_img(f, FLOAT_IMG, 2, axes, &status);
      std::vector<float> data(n);
      for (std::size_t k = 0; k < n; ++k) {
        data[k] = flipped(k, [&](float v, int x, int y) {
          if (Undefined(plan, x, y)) return std::numeric_limits<float>::quiet_NaN();
          return static_cast<float>(v * kFitsFullScale);
        });
      }
      fits_write_img(f, TFLOAT, 1, static_cast<LONGLONG>(n), data.data(), &status);
      break;
    }
    case FileFormat::kFitsBlank16: {
      fits_create_img(f, SHORT_IMG, 2, axes, &status);
      int blank = kBlank16;
      fits_write_key(f, TINT, "BLANK", &blank, "value of the pixels off the disk", &status);
      std::vector<short> data(n);
      for (std::size_t k = 0; k < n; ++k) {
        data[k] = flipped(k, [&](float v, int x, int y) {
          if (Undefined(plan, x, y)) return static_cast<short>(kBlank16);
          return static_cast<short>(std::lround(v * kBlankFullScale));
        });
      }
      fits_write_img(f, TSHORT, 1, static_cast<LONGLONG>(n), data.data(), &status);
      break;
    }
    case FileFormat::kFitsI32: {
      fits_create_img(f, LONG_IMG, 2, axes, &status);
      double bscale = kFitsBscale, bzero = kFitsBzero;
      fits_write_key(f, TDOUBLE, "BSCALE", &bscale, "physical = BZERO + BSCALE * stored", &status);
      fits_write_key(f, TDOUBLE, "BZERO", &bzero, nullptr, &status);
      // The stored integers are computed here; cfitsio must not scale again.
      fits_set_bscale(f, 1.0, 0.0, &status);
      std::vector<int> data(n);
      for (std::size_t k = 0; k < n; ++k) {
        data[k] = flipped(k, [](float v, int, int) {
          return static_cast<int>(std::lround((v * kFitsFullScale - kFitsBzero) / kFitsBscale));
        });
      }
      fits_write_img(f, TINT, 1, static_cast<LONGLONG>(n), data.data(), &status);
      break;
    }
    default:
      status = BAD_DATATYPE;
      break;
  }
  char object[] = "Sun (synthetic)";
  fits_write_key(f, TSTRING, "OBJECT", object, nullptr, &status);
  fits_write_comment(f, "Synthetic solar disk; the first row is the bottom of the picture.",
                     &status);
  int close_status = 0;
  fits_close_file(f, &close_status);
  if (status) return FitsError(status);
  if (close_status) return FitsError(close_status);
  return {};
}

}  // namespace

std::string WriteImage(const Planes& planes, const ImageSpec& plan, const std::string& path) {
  switch (plan.format) {
    case FileFormat::kPng8:
    case FileFormat::kPng16:
    case FileFormat::kJpeg75:
      return WriteQt(planes, plan, path);
    default:
      return WriteFits(planes, plan, path);
  }
}

}  // namespace vorla::synth
