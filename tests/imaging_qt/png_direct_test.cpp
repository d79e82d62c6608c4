// SPDX-License-Identifier: GPL-3.0-or-later
// The direct PNG reader against QtGui's: every kind of PNG (grey of 1 to 16
// bits, grey with alpha or a transparent value, palette, RGB and RGBA of 8
// and 16 bits, colour that is all grey) gives the same values, depth and
// no-data pixels; the files it leaves to Qt (interlaced, damaged, too
// small) still read or are refused as before.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QColor>
#include <QImage>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "imaging/png_reader.h"
#include "imaging_qt/image_file.h"
#include "test_dir.h"

namespace vorla::imaging {
namespace {

// A PNG written with libpng: `rows` of `width` pixels of `channels` samples
// of `depth` bits as stored (16 bits big-endian, as PNG keeps them).
struct PngKind {
  const char* Name;
  int Colour;  // PNG_COLOR_TYPE_*
  int Depth;
  bool Interlaced = false;
  bool Transparent = false;  // a tRNS value (grey, RGB) or palette alpha
  int Width = 7, Height = 5;
};

// Sample value of channel c at x, y for a depth: varied, with grey runs.
int Sample(int x, int y, int c, int depth) {
  const int max = (1 << depth) - 1;
  if (y == 2) return (x * 37) % (max + 1);  // a grey row: all channels alike
  return (x * 53 + y * 91 + c * 29 + (c == 3 ? 0 : 7)) % (max + 1);
}

bool WritePng(const std::string& path, const PngKind& kind) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kind.Width, kind.Height, kind.Depth, kind.Colour,
               kind.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  int channels = 1;
  if (kind.Colour == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (kind.Colour == PNG_COLOR_TYPE_RGB) channels = 3;
  if (kind.Colour == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (kind.Colour == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < (1 << kind.Depth); ++i) {
      palette.push_back({static_cast<png_byte>(i * 40 % 256), static_cast<png_byte>(i * 40 % 256),
                         static_cast<png_byte>(kind.Transparent ? i * 13 % 256 : i * 40 % 256)});
      alphas.push_back(static_cast<png_byte>(i == 1 ? 0 : 255));
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (kind.Transparent)
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  } else if (kind.Transparent) {
    png_color_16 value{};
    value.gray = value.red = value.green = value.blue =
        static_cast<png_uint_16>(Sample(1, 2, 0, kind.Depth));
    png_set_tRNS(png, info, nullptr, 0, &value);
  }
  png_write_info(png, info);
  const int bytesPerRow = (kind.Width * channels * kind.Depth + 7) / 8;
  std::vector<std::vector<png_byte>> rows(
      kind.Height, std::vector<png_byte>(static_cast<std::size_t>(bytesPerRow)));
  for (int y = 0; y < kind.Height; ++y) {
    for (int x = 0; x < kind.Width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const int grey = kind.Colour == PNG_COLOR_TYPE_PALETTE && y == 3 ? 0 : c;
        const int v = Sample(x, y, (channels >= 3 && c < 3 && y == 2) ? 0 : grey, kind.Depth);
        const int bit = (x * channels + c) * kind.Depth;
        auto& row = rows[static_cast<std::size_t>(y)];
        if (kind.Depth == 16) {
          row[static_cast<std::size_t>(bit / 8)] = static_cast<png_byte>(v >> 8);
          row[static_cast<std::size_t>(bit / 8 + 1)] = static_cast<png_byte>(v & 255);
        } else if (kind.Depth == 8) {
          row[static_cast<std::size_t>(bit / 8)] = static_cast<png_byte>(v);
        } else {
          row[static_cast<std::size_t>(bit / 8)] |=
              static_cast<png_byte>(v << (8 - kind.Depth - bit % 8));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// The same pixel values, no data where the other has none.
void ExpectSamePixels(const LoadedImage& direct, const LoadedImage& qt, const char* name) {
  ASSERT_EQ(direct.Image.Pixels.size(), qt.Image.Pixels.size()) << name;
  for (std::size_t i = 0; i < qt.Image.Pixels.size(); ++i) {
    const float a = direct.Image.Pixels[i], b = qt.Image.Pixels[i];
    EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b)))
        << name << " pixel " << i << ": " << a << " against " << b;
  }
}

TEST(PngDirect, SameValuesAsQt) {
  const vorla::test::TempDir dir;
  const PngKind kinds[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1},
      {"grey2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey4", PNG_COLOR_TYPE_GRAY, 4},
      {"grey8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16},
      {"grey8-trns", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"grey16-trns", PNG_COLOR_TYPE_GRAY, 16, false, true},
      {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8},
      {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"grey8-interlaced", PNG_COLOR_TYPE_GRAY, 8, true},
      // Large enough for a mapped block, whose pages are made present on a
      // second thread while the rows are decoded into it.
      {"grey8-large", PNG_COLOR_TYPE_GRAY, 8, false, false, 1500, 1000},
      {"rgb16-large", PNG_COLOR_TYPE_RGB, 16, false, false, 1100, 700},
  };
  for (const PngKind& kind : kinds) {
    const std::string path = dir.File(std::string(kind.Name) + ".png");
    ASSERT_TRUE(WritePng(path, kind)) << kind.Name;
    LoadedImage direct, qt;
    std::string reason;
    ASSERT_TRUE(imaging_qt::LoadImageFile(path, direct, reason)) << kind.Name << ": " << reason;
    ASSERT_TRUE(imaging_qt::LoadImageFileWithQt(path, qt, reason)) << kind.Name << ": " << reason;
    ASSERT_EQ(direct.Image.Width, qt.Image.Width) << kind.Name;
    ASSERT_EQ(direct.Image.Height, qt.Image.Height) << kind.Name;
    EXPECT_EQ(direct.Image.SourceBits, qt.Image.SourceBits) << kind.Name;
    EXPECT_FALSE(direct.IsFits);
    // The direct reader took it (all but the interlaced file).
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ImageBuffer own;
    EXPECT_EQ(ReadPngDirect(f, own), !kind.Interlaced) << kind.Name;
    std::fclose(f);
    int noData = 0;
    for (const float v : own.Pixels) noData += std::isnan(v) ? 1 : 0;
    EXPECT_EQ(noData > 0, kind.Transparent || kind.Colour == PNG_COLOR_TYPE_GRAY_ALPHA ||
                              kind.Colour == PNG_COLOR_TYPE_RGB_ALPHA)
        << kind.Name;
    ExpectSamePixels(direct, qt, kind.Name);
  }
}

// Colour asked for (as the measuring window asks): the direct reader keeps
// the same 8-bit colour as QtGui (16-bit samples rounded alike), and none
// for a picture without colour or whose pixels are all grey.
TEST(PngDirect, SameColourAsQt) {
  const vorla::test::TempDir dir;
  const PngKind kinds[] = {
      {"grey8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette8-trns", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"rgb8", PNG_COLOR_TYPE_RGB, 8},
      {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, false, true},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
  };
  for (const PngKind& kind : kinds) {
    const std::string path = dir.File(std::string(kind.Name) + ".png");
    ASSERT_TRUE(WritePng(path, kind)) << kind.Name;
    LoadedImage direct, qt;
    direct.WantColour = qt.WantColour = true;
    std::string reason;
    ASSERT_TRUE(imaging_qt::LoadImageFile(path, direct, reason)) << kind.Name << ": " << reason;
    ASSERT_TRUE(imaging_qt::LoadImageFileWithQt(path, qt, reason)) << kind.Name << ": " << reason;
    EXPECT_EQ(direct.Rgb, qt.Rgb) << kind.Name;
    ExpectSamePixels(direct, qt, kind.Name);
  }
  // A colour file whose pixels are all grey keeps no colour.
  const std::string greyRgb = dir.File("grey-rgb.png");
  {
    const QImage image = [] {
      QImage i(7, 5, QImage::Format_RGB888);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) i.setPixelColor(x, y, QColor(x * 30, x * 30, x * 30));
      return i;
    }();
    ASSERT_TRUE(image.save(QString::fromStdString(greyRgb), "PNG"));
  }
  LoadedImage loaded;
  loaded.WantColour = true;
  std::string reason;
  ASSERT_TRUE(imaging_qt::LoadImageFile(greyRgb, loaded, reason)) << reason;
  EXPECT_TRUE(loaded.Rgb.empty());
}

// Only the direct reader's own refusals go to Qt; a file it cannot take
// leaves the buffer empty, not half written.
TEST(PngDirect, LeavesTheRestToQt) {
  const vorla::test::TempDir dir;
  const std::string good = dir.File("good.png");
  ASSERT_TRUE(WritePng(good, {"grey8", PNG_COLOR_TYPE_GRAY, 8}));
  const std::string interlaced = dir.File("interlaced.png");
  ASSERT_TRUE(WritePng(interlaced, {"i", PNG_COLOR_TYPE_GRAY, 8, true}));
  // The same file with its image data cut short.
  std::string bytes;
  {
    std::FILE* f = std::fopen(good.c_str(), "rb");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  const std::string cut = dir.File("cut.png");
  {
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size() - 30, f);
    std::fclose(f);
  }
  struct Case {
    const std::string* Path;
    bool Direct;
  };
  const Case cases[] = {{&good, true}, {&interlaced, false}, {&cut, false}};
  for (const Case& c : cases) {
    ImageBuffer image;
    std::FILE* f = std::fopen(c.Path->c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadPngDirect(f, image), c.Direct) << *c.Path;
    std::fclose(f);
    if (!c.Direct) {
      EXPECT_EQ(image.Width, 0);
      EXPECT_TRUE(image.Pixels.empty());
    }
  }
  LoadedImage loaded;
  std::string reason;
  EXPECT_TRUE(imaging_qt::LoadImageFile(interlaced, loaded, reason)) << reason;
  EXPECT_EQ(loaded.Image.At(3, 1), static_cast<float>(Sample(3, 1, 0, 8)));
}

// A damaged PNG, interlaced ones too, is refused with libpng's reason for
// the caller to name the file (QtGui's libpng is not asked again, to print
// "libpng error: ..." with no name); a file declaring more pixels than its bytes can inflate
// to (10900 x 10900 in a few hundred bytes: once 0.96 GB decoded) is
// refused from its header, before any memory is taken.
TEST(PngDirect, DamagedAndImpossibleFilesAreRefusedWithAReason) {
  const vorla::test::TempDir dir;
  const std::string good = dir.File("good.png");
  ASSERT_TRUE(WritePng(good, {"grey8", PNG_COLOR_TYPE_GRAY, 8}));
  std::string bytes;
  {
    std::FILE* f = std::fopen(good.c_str(), "rb");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  // An interlaced file, which goes to QtGui when whole, cut short.
  const std::string interlaced = dir.File("interlaced.png");
  ASSERT_TRUE(WritePng(interlaced, {"i", PNG_COLOR_TYPE_GRAY, 8, true}));
  std::string laced;
  {
    std::FILE* f = std::fopen(interlaced.c_str(), "rb");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) laced.append(buffer, n);
    std::fclose(f);
  }
  // IHDR at byte 8: length, "IHDR", width, height, ..., CRC over type and data.
  std::string huge = bytes;
  const auto put32 = [&huge](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(16, 10900);
  put32(20, 10900);
  put32(29,
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17)));
  struct Case {
    const char* Name;
    std::string Bytes;
    std::string Said;
  };
  const Case cases[] = {
      {"cut.png", bytes.substr(0, bytes.size() - 30), "damaged PNG file (libpng: "},
      {"crc.png", bytes.substr(0, 30) + "x" + bytes.substr(31), "damaged PNG file (libpng: "},
      {"cut_interlaced.png", laced.substr(0, laced.size() - 30), "damaged PNG file (libpng: "},
      {"huge.png", huge,
       "a PNG file of " + std::to_string(huge.size()) +
           " bytes declaring 10900 x 10900 pixels, more than it can hold"},
  };
  for (const Case& c : cases) {
    dir.Write(c.Name, c.Bytes);
    ImageBuffer image;
    std::string damage;
    std::FILE* f = std::fopen(dir.File(c.Name).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(ReadPngDirect(f, image, nullptr, &damage)) << c.Name;
    std::fclose(f);
    EXPECT_EQ(damage.rfind(c.Said, 0), 0u) << c.Name << ": " << damage;
    EXPECT_TRUE(image.Pixels.empty());
    LoadedImage loaded;
    std::string reason;
    EXPECT_FALSE(imaging_qt::LoadImageFile(dir.File(c.Name), loaded, reason)) << c.Name;
    EXPECT_EQ(reason, damage) << c.Name;
  }
}

// Large buffers are mapped on their own, 2 MiB-aligned, and read zero when
// asked for zeros; small ones come from the heap; copies and moves keep the
// values.
TEST(PixelStore, LargeAndSmallBlocks) {
  struct Case {
    std::int32_t Width, Height;
    bool Mapped;
  };
  const Case cases[] = {{6000, 4000, true}, {1024, 512, true}, {100, 100, false}, {2, 2, false}};
  for (const Case& c : cases) {
    ImageBuffer b;
    ASSERT_TRUE(b.ResizeForOverwrite(c.Width, c.Height));
    EXPECT_EQ(b.Pixels.Mapped(), c.Mapped) << c.Width;
    if (c.Mapped) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.Pixels.data()) % (2u << 20), 0u);
    }
    for (float& v : b.Pixels) v = 5.0f;
    // Making pages present keeps what they hold; only a mapped block can
    // (and on a kernel before 5.14 none can: EINVAL).
    errno = 0;
    const bool populated = b.Pixels.Populate(0, b.Pixels.size());
    EXPECT_TRUE(c.Mapped ? populated || errno == EINVAL : !populated) << c.Width;
    for (const float v : b.Pixels) ASSERT_EQ(v, 5.0f);
    // Zeroed again in place (no new block), then grown to a fresh one.
    ASSERT_TRUE(b.Resize(c.Width, c.Height / 2));
    for (const float v : b.Pixels) ASSERT_EQ(v, 0.0f);
    ASSERT_TRUE(b.Resize(c.Width, c.Height * 2));
    float sum = 0.0f;
    for (const float v : b.Pixels) sum += v;
    EXPECT_EQ(sum, 0.0f) << c.Width;
    b.At(1, 1) = 7.0f;
    const ImageBuffer copy = b;
    EXPECT_EQ(copy.At(1, 1), 7.0f);
    EXPECT_EQ(copy.Pixels.size(), b.Pixels.size());
    ImageBuffer moved = std::move(b);
    EXPECT_EQ(moved.At(1, 1), 7.0f);
  }
}

}  // namespace
}  // namespace vorla::imaging
