// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging_qt/image_file.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/constants.h"
#include "imaging/jp2_header.h"
#include "imaging/jp2_reader.h"
#include "imaging/png_reader.h"
#include "imaging_qt/overlay.h"

namespace vorla::imaging_qt {

using namespace imaging;

namespace {

// Qt refuses images above its allocation limit; this covers 100 megapixels
// of 16-bit RGBA (800 MB) with room.
constexpr int kAllocationLimitMb = 1024;
// Bytes looked at to tell FITS from other images.
constexpr std::size_t kSniffBytes = 80;

bool SizeOk(std::int64_t w, std::int64_t h, std::string& reason) {
  if (w <= 1 && h <= 1) {
    reason = w == 1 && h == 1 ? "a 1-pixel image" : "an empty image";
    return false;
  }
  if (w < 2 || h < 2) {
    reason =
        "an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too small";
    return false;
  }
  if (w * h > kMaxPixels) {
    reason = "an image of " + std::to_string(w) + " x " + std::to_string(h) +
             " pixels is larger than this program reads";
    return false;
  }
  return true;
}

void FromGrey8(const QImage& img, ImageBuffer& out) {
  out.SourceBits = 8;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const uchar* in = img.constScanLine(y);
    float* row = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x) row[x] = in[x];
  }
}

void FromGrey16(const QImage& img, ImageBuffer& out) {
  out.SourceBits = 16;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const auto* in = reinterpret_cast<const quint16*>(img.constScanLine(y));
    float* row = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x) row[x] = in[x];
  }
}

void FromArgb32(const QImage& img, ImageBuffer& out) {
  out.SourceBits = 8;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    float* row = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x) {
      const QRgb p = in[x];
      row[x] = qAlpha(p) == 0
                   ? kNoData
                   : kLumaR * static_cast<float>(qRed(p)) + kLumaG * static_cast<float>(qGreen(p)) +
                         kLumaB * static_cast<float>(qBlue(p));
    }
  }
}

void FromRgba64(const QImage& img, ImageBuffer& out) {
  out.SourceBits = 16;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const auto* in = reinterpret_cast<const QRgba64*>(img.constScanLine(y));
    float* row = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x) {
      const QRgba64 p = in[x];
      row[x] = p.alpha() == 0
                   ? kNoData
                   : kLumaR * static_cast<float>(p.red()) + kLumaG * static_cast<float>(p.green()) +
                         kLumaB * static_cast<float>(p.blue());
    }
  }
}

// The colour of an 8-bit-per-channel picture for showing it (3 bytes a
// pixel); from 16-bit channels their high bytes.
void KeepColour(const QImage& img, std::vector<unsigned char>& rgb) {
  const QImage c = img.convertToFormat(QImage::Format_RGB888);
  const auto w = static_cast<std::size_t>(c.width());
  rgb.resize(w * static_cast<std::size_t>(c.height()) * 3);
  for (int y = 0; y < c.height(); ++y) {
    std::memcpy(rgb.data() + static_cast<std::size_t>(y) * w * 3, c.constScanLine(y), w * 3);
  }
}

void FromRgbaFloat(const QImage& img, ImageBuffer& out) {
  out.SourceBits = -32;
  for (std::int32_t y = 0; y < out.Height; ++y) {
    const auto* in = reinterpret_cast<const float*>(img.constScanLine(y));
    float* row = out.Row(y);
    for (std::int32_t x = 0; x < out.Width; ++x) {
      const float* p = in + 4 * x;
      const float v = kLumaR * p[0] + kLumaG * p[1] + kLumaB * p[2];
      row[x] = p[3] == 0.0f || !(v - v == 0.0f) ? kNoData : v;
    }
  }
}

bool LoadWithQt(const std::string& path, LoadedImage& out, std::string& reason) {
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QImageReader reader(QFile::decodeName(path.c_str()));
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && !SizeOk(size.width(), size.height(), reason)) return false;
  QImage img = reader.read();
  if (img.isNull()) {
    reason = "not a readable image (" + reader.errorString().toStdString() + ")";
    return false;
  }
  if (!SizeOk(img.width(), img.height(), reason)) return false;
  ImageBuffer& b = out.Image;
  // Every pixel is written by the conversion below.
  if (!b.ResizeForOverwrite(img.width(), img.height())) {
    reason = "not enough memory for the image";
    return false;
  }
  out.IsFits = false;
  out.Header = FitsHeader();
  out.Rgb.clear();
  switch (img.format()) {
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
      FromRgbaFloat(img.convertToFormat(QImage::Format_RGBA32FPx4), b);
      break;
    case QImage::Format_Grayscale16:
      FromGrey16(img, b);
      break;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
      FromRgba64(img.convertToFormat(QImage::Format_RGBA64), b);
      if (out.WantColour && !img.allGray()) KeepColour(img, out.Rgb);
      break;
    case QImage::Format_Grayscale8:
      FromGrey8(img, b);
      break;
    default:
      if (!img.hasAlphaChannel() && img.allGray()) {
        FromGrey8(img.convertToFormat(QImage::Format_Grayscale8), b);
      } else {
        FromArgb32(img.convertToFormat(QImage::Format_ARGB32), b);
        if (out.WantColour && !img.allGray()) KeepColour(img, out.Rgb);
      }
      break;
  }
  return true;
}

}  // namespace

bool LoadImageFile(const std::string& path, LoadedImage& out, std::string& reason) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    reason = "a folder, not an image file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    reason = "cannot open the file";
    return false;
  }
  char start[kSniffBytes] = {};
  file.read(start, sizeof start);
  const auto got = static_cast<std::size_t>(file.gcount());
  if (got == 0) {
    reason = "an empty file";
    return false;
  }
  file.close();
  out.Rgb.clear();
  out.IsJpeg2000 = false;
  if (LooksLikeFits(std::string_view(start, got), path)) {
    out.IsFits = true;
    return ReadFits(path, out.Image, out.Header, reason, out.WantColour ? &out.Rgb : nullptr);
  }
  if (JpegKindOf(std::string_view(start, got)) != Jpeg2000Kind::kNone) {
    out.IsFits = false;
    out.IsJpeg2000 = true;
    Jpeg2000Colour colour;
    const std::uint64_t bound =
        out.Jp2SamplesPerByte > 0 ? out.Jp2SamplesPerByte : kJp2MaxSamplesPerByte;
    if (!ReadJpeg2000(path, out.Image, out.Header, out.WantColour ? &colour : nullptr, reason,
                      bound)) {
      return false;
    }
    out.Rgb = std::move(colour.Rgb);
    return true;
  }
  // PNG straight into the buffer (with its colour when asked for); whatever
  // that reader leaves (other kinds, unusual files) QtGui reads, with its
  // own reason for a refusal. A damaged PNG is refused here with libpng's
  // reason, not handed to QtGui's libpng to say it again nameless.
  if (std::FILE* f = std::fopen(path.c_str(), "rbe")) {
    std::string damage;
    const bool done = ReadPngDirect(f, out.Image, out.WantColour ? &out.Rgb : nullptr, &damage);
    std::fclose(f);
    if (done) {
      out.IsFits = false;
      out.Header = FitsHeader();
      return true;
    }
    if (!damage.empty()) {
      reason = damage;
      return false;
    }
  }
  return LoadWithQt(path, out, reason);
}

bool LoadImageFileWithQt(const std::string& path, LoadedImage& out, std::string& reason) {
  return LoadWithQt(path, out, reason);
}

ImageIo QtImageIo() {
  ImageIo io;
  io.Load = &LoadImageFile;
  io.WriteOverlay = &WriteOverlayPng;
  return io;
}

}  // namespace vorla::imaging_qt
