// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG 2000 files through imaging_qt::LoadImageFile: every value of 8- and 16-bit grey
// back as written, colour as luma with its colour kept for showing, alpha
// as no data, the picture's top row first, raw codestreams, and the cards
// of the XML box.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cmath>
#include <string>
#include <vector>

#include "base/constants.h"
#include "imaging/jp2_reader.h"
#include "imaging_qt/image_file.h"
#include "jp2_writer.h"
#include "test_dir.h"

namespace vorla::imaging::test {
namespace {

// Luma of integer channels in float arithmetic.
constexpr float kJp2LumaTolerance = 1e-3f;

// A ramp with a marked top-left pixel: value (x + 3 y) scaled into range.
Jp2Planes Ramp(int bits, int components) {
  Jp2Planes p;
  p.Width = 40;
  p.Height = 30;
  p.Bits = bits;
  const std::int32_t top = (1 << bits) - 1;
  for (int c = 0; c < components; ++c) {
    std::vector<std::int32_t> plane;
    for (int y = 0; y < p.Height; ++y) {
      for (int x = 0; x < p.Width; ++x) {
        plane.push_back(std::min(top, (x + 3 * y + 50 * c) * (top / 255)));
      }
    }
    p.Components.push_back(plane);
  }
  p.Components[0][0] = top;  // the top-left pixel
  return p;
}

TEST(Jpeg2000File, GreyValuesRowsAndHeader) {
  const vorla::test::TempDir dir;
  for (const int bits : {8, 12, 16}) {
    const Jp2Planes p = Ramp(bits, 1);
    const std::string path = dir.File("grey.jp2");
    ASSERT_TRUE(WriteJp2(path, p, "<meta><fits><crpix1>20.5</crpix1></fits></meta>")) << bits;
    LoadedImage loaded;
    std::string reason;
    ASSERT_TRUE(imaging_qt::LoadImageFile(path, loaded, reason)) << bits << ": " << reason;
    EXPECT_TRUE(loaded.IsJpeg2000);
    EXPECT_FALSE(loaded.IsFits);
    EXPECT_TRUE(loaded.HasHeader());
    EXPECT_EQ(loaded.Header.Number("CRPIX1"), 20.5);
    EXPECT_TRUE(loaded.Rgb.empty());
    EXPECT_EQ(loaded.Image.SourceBits, bits <= 8 ? 8 : 16);
    ASSERT_EQ(loaded.Image.Width, 40);
    ASSERT_EQ(loaded.Image.Height, 30);
    for (int y = 0; y < p.Height; ++y) {
      for (int x = 0; x < p.Width; ++x) {
        ASSERT_EQ(loaded.Image.At(x, y), static_cast<float>(p.Components[0][y * p.Width + x]))
            << bits << " bits at " << x << "," << y;
      }
    }
  }
}

TEST(Jpeg2000File, ColourAlphaAndCodestream) {
  const vorla::test::TempDir dir;
  Jp2Planes p = Ramp(8, 4);
  p.Components[3].assign(p.Components[3].size(), 255);
  p.Components[3][5] = 0;  // (5, 0) transparent
  const std::string path = dir.File("colour.jp2");
  ASSERT_TRUE(WriteJp2(path, p, ""));
  LoadedImage loaded;
  std::string reason;
  ASSERT_TRUE(imaging_qt::LoadImageFile(path, loaded, reason)) << reason;
  EXPECT_TRUE(loaded.Rgb.empty());  // colour only when asked for
  loaded.WantColour = true;
  ASSERT_TRUE(imaging_qt::LoadImageFile(path, loaded, reason)) << reason;
  EXPECT_FALSE(loaded.HasHeader());
  ASSERT_EQ(loaded.Rgb.size(), 40u * 30u * 3u);
  const std::size_t i = 7 * 40 + 9;  // (9, 7)
  const float luma = kLumaR * static_cast<float>(p.Components[0][i]) +
                     kLumaG * static_cast<float>(p.Components[1][i]) +
                     kLumaB * static_cast<float>(p.Components[2][i]);
  EXPECT_NEAR(loaded.Image.At(9, 7), luma, kJp2LumaTolerance);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(loaded.Rgb[i * 3 + static_cast<std::size_t>(c)], p.Components[c][i]) << c;
  }
  EXPECT_TRUE(std::isnan(loaded.Image.At(5, 0)));

  const Jp2Planes grey = Ramp(16, 1);
  const std::string raw = dir.File("grey.j2k");
  ASSERT_TRUE(WriteJp2(raw, grey, "", true));
  ASSERT_TRUE(imaging_qt::LoadImageFile(raw, loaded, reason)) << reason;
  EXPECT_TRUE(loaded.IsJpeg2000);
  EXPECT_FALSE(loaded.HasHeader());
  EXPECT_EQ(loaded.Image.At(0, 0), 65535.0f);
  EXPECT_EQ(loaded.Image.At(39, 29), static_cast<float>(grey.Components[0].back()));
}

// A codestream whose SIZ marker declares 10900 x 10900 pixels in one
// tile (0.96 GB decoded by OpenJPEG in a file of a few hundred bytes) is
// refused from its header; the same file as written decodes. A 17 MiB XML
// box is refused before the file is read.
TEST(Jpeg2000File, DeclaredSizePastTheFileIsRefused) {
  const vorla::test::TempDir dir;
  const std::string raw = dir.File("grey.j2k");
  ASSERT_TRUE(WriteJp2(raw, Ramp(8, 1), "", true));
  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // SOC, then SIZ: marker, Lsiz, Rsiz, Xsiz at 8, Ysiz at 12, XOsiz, YOsiz,
  // XTsiz at 24, YTsiz at 28 (ISO/IEC 15444-1 A.5.1), big-endian.
  ASSERT_EQ(bytes.substr(0, 4), std::string("\xFF\x4F\xFF\x51", 4));
  for (const std::size_t at : {8u, 12u, 24u, 28u}) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(10900u >> (24 - 8 * i));
  }
  dir.Write("huge.j2k", bytes);
  LoadedImage loaded;
  std::string reason;
  EXPECT_TRUE(imaging_qt::LoadImageFile(raw, loaded, reason)) << reason;
  EXPECT_FALSE(imaging_qt::LoadImageFile(dir.File("huge.j2k"), loaded, reason));
  // An XML box past its bound is refused from the box headers, before the
  // file is read whole.
  dir.Write("comment.jp2", std::string("\0\0\0\x0cjP  \r\n\x87\n", 12) +
                               Jp2Box("xml ", "<meta><!--" + std::string(17 << 20, 'x') +
                                                  "--><fits></fits></meta>"));
  EXPECT_FALSE(imaging_qt::LoadImageFile(dir.File("comment.jp2"), loaded, reason));
  EXPECT_EQ(reason, "an XML box of 17 MiB, larger than the 16 MiB a FITS header in it may take");
  EXPECT_FALSE(imaging_qt::LoadImageFile(dir.File("huge.j2k"), loaded, reason));
  EXPECT_EQ(reason, "a JPEG 2000 file of " + std::to_string(bytes.size()) +
                        " bytes declaring 10900 x 10900 pixels of 1 sample, more than a "
                        "real picture compresses into it");
}

// The declared-size bound, raised by the caller: a codestream declaring
// 4200 x 4200 pixels (67 MiB decoded, past the free 64 MiB) in a few
// hundred bytes is refused up to one sample a byte below its own ratio and
// passes the bound at its ratio (then decoded, or refused as data that
// does not decode, but not for its size).
TEST(Jpeg2000File, RaisedDeclaredSizeBound) {
  const vorla::test::TempDir dir;
  const std::string raw = dir.File("grey.j2k");
  ASSERT_TRUE(WriteJp2(raw, Ramp(8, 1), "", true));
  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.substr(0, 4), std::string("\xFF\x4F\xFF\x51", 4));
  constexpr std::uint32_t kSide = 4200;
  for (const std::size_t at : {8u, 12u, 24u, 28u}) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(kSide >> (24 - 8 * i));
  }
  dir.Write("large.j2k", bytes);
  const std::uint64_t samples = std::uint64_t{kSide} * kSide;
  ASSERT_GT(samples * 4, kJp2FreeDecodeBytes);
  const std::uint64_t ratio = (samples + bytes.size() - 1) / bytes.size();  // rounded up
  ASSERT_GT(ratio, kJp2MaxSamplesPerByte);
  const std::string sizeReason = "a JPEG 2000 file of " + std::to_string(bytes.size()) +
                                 " bytes declaring 4200 x 4200 pixels of 1 sample, more than a "
                                 "real picture compresses into it";
  const struct {
    std::uint64_t bound;
    bool refusedForSize;
  } cases[] = {{0, true},
               {kJp2MaxSamplesPerByte, true},
               {ratio - 1, true},
               {ratio, false},
               {ratio * 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    LoadedImage loaded;
    loaded.Jp2SamplesPerByte = c.bound;
    std::string reason;
    const bool read = imaging_qt::LoadImageFile(dir.File("large.j2k"), loaded, reason);
    if (c.refusedForSize) {
      EXPECT_FALSE(read);
      EXPECT_EQ(reason, sizeReason);
    } else {
      EXPECT_NE(reason, sizeReason);
    }
  }
}

}  // namespace
}  // namespace vorla::imaging::test
