// SPDX-License-Identifier: GPL-3.0-or-later
// The display picture through the table of indices: the same bytes as the
// per-pixel stretch for integer data, within one step for float data, no
// data black, each pyramid level the mean of 2 x 2; colour channels through
// their table. And the measuring window's settings file read back.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "measure/display_levels.h"
#include "measure/window_settings.h"
#include "test_dir.h"

namespace vorla::measure {
namespace {

imaging::ImageBuffer Ramp(std::int32_t bits, bool fractional) {
  imaging::ImageBuffer b;
  b.Resize(600, 300);
  b.SourceBits = bits;
  const float top = bits == 8 ? 255.0f : 65535.0f;
  for (std::int32_t y = 0; y < b.Height; ++y) {
    for (std::int32_t x = 0; x < b.Width; ++x) {
      float v = std::fmod(static_cast<float>(x * 7 + y * 13), top + 1.0f);
      if (fractional) v = v * 0.37f + 0.25f;
      b.At(x, y) = v;
    }
  }
  b.At(3, 4) = imaging::kNoData;
  return b;
}

TEST(DisplayLevels, TableGivesTheStretchOfEveryPixel) {
  struct Case {
    const char* Name;
    imaging::ImageBuffer Image;
    int MostOff;  // bytes
  };
  Case cases[] = {{"8 bits", Ramp(8, false), 0},
                  {"16 bits", Ramp(16, false), 0},
                  {"float", Ramp(-32, true), 1}};
  for (Case& c : cases) {
    for (const StretchCurve curve :
         {StretchCurve::Linear, StretchCurve::SquareRoot, StretchCurve::Logarithmic}) {
      Stretch s = AutoStretch(c.Image);
      s.Brightness = 12;
      s.Contrast = 150;
      s.Curve = curve;
      std::vector<std::uint8_t> expected;
      StretchToBytes(c.Image, s, expected);
      DisplayIndex index;
      BuildDisplayIndex(c.Image, {}, 100, index);
      ASSERT_FALSE(index.Colour);
      static std::array<std::uint8_t, 65536> grey;
      std::array<std::uint8_t, 256> channel{};
      GreyTable(index, s, grey);
      std::vector<std::uint8_t> got(expected.size());
      ApplyTable(index.Levels[0], grey, channel, false, got.data(), c.Image.Width, 3);
      int worst = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<int>(got[i]) - expected[i]));
      }
      EXPECT_LE(worst, c.MostOff) << c.Name;
      EXPECT_EQ(got[4 * 600 + 3], 0) << c.Name << ": no data is black";
    }
    // 600 -> 300 -> 150 (not below 100 wide).
    DisplayIndex index;
    BuildDisplayIndex(c.Image, {}, 100, index);
    ASSERT_EQ(index.Levels.size(), 3u) << c.Name;
    const DisplayLevel& a = index.Levels[0];
    const DisplayLevel& b = index.Levels[1];
    EXPECT_EQ(b.Width, 300);
    const int x = 10, y = 20;
    const int sum = a.Grey[2 * y * 600 + 2 * x] + a.Grey[2 * y * 600 + 2 * x + 1] +
                    a.Grey[(2 * y + 1) * 600 + 2 * x] + a.Grey[(2 * y + 1) * 600 + 2 * x + 1];
    EXPECT_EQ(b.Grey[y * 300 + x], (sum + 2) / 4) << c.Name;
  }
}

TEST(DisplayLevels, ColourChannels) {
  imaging::ImageBuffer image = Ramp(8, false);
  std::vector<std::uint8_t> rgb(image.Pixels.size() * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 31 % 256);
  DisplayIndex index;
  BuildDisplayIndex(image, rgb, 100, index);
  ASSERT_TRUE(index.Colour);
  Stretch s;  // 0..255 linear: the channels as they are
  static std::array<std::uint8_t, 65536> grey;
  std::array<std::uint8_t, 256> channel{};
  ChannelTable(index, s, channel);
  std::vector<std::uint8_t> got(rgb.size());
  ApplyTable(index.Levels[0], grey, channel, true, got.data(), image.Width * 3, 2);
  EXPECT_EQ(got, rgb);
  s.Contrast = 200;  // the middle half spread over the whole range
  ChannelTable(index, s, channel);
  EXPECT_EQ(channel[64], 0);
  EXPECT_EQ(channel[128], 128);
  EXPECT_EQ(channel[192], 255);
}

TEST(MeasureSettingsFile, ReadBackAndRefused) {
  MeasureSettings s;
  s.Geometry = WindowGeometry{10, 20, 1500, 950};
  s.Splitter = std::pair(1100, 400);
  s.Panel = std::pair(380, 500);
  s.CameraOffsets["Canon EOS 600D"] = 60;
  s.CameraOffsets["ZWO ASI178MM"] = 0;
  s.CameraOffsets["Nikon D7000"] = -330;
  const vorla::test::TempDir dir;
  ASSERT_TRUE(WriteMeasureSettings(dir.Str(), s));
  EXPECT_EQ(ReadMeasureSettings(dir.Str()), s);
  EXPECT_NE(FormatMeasureSettings(s).find("camera -05:30 Nikon D7000\n"), std::string::npos);
  // Unusable lines are passed over.
  const MeasureSettings bad = ParseMeasureSettings(
      "geometry 1 2 -3 4\nsplitter a b\ncamera +25:00 X\ncamera +01:60 Y\ncamera +01:00\n"
      "panel 1 2 3\nwhatever 1\n");
  EXPECT_EQ(bad, MeasureSettings{});
  EXPECT_EQ(ParseUtcOffset("UT"), 0);
  EXPECT_EQ(ParseUtcOffset("+01:00"), 60);
  EXPECT_EQ(ParseUtcOffset("-09:30"), -570);
  EXPECT_FALSE(ParseUtcOffset("1:00"));
  EXPECT_EQ(UtcOffsetText(-570), "-09:30");
}

// Find Spots' choices and the log file: each line read alone, good values
// kept exactly (shortest round-trip text), bad ones passed over.
TEST(MeasureSettingsFile, DetectionChoicesAndLogFile) {
  struct Case {
    const char* line;
    std::optional<double> k, minArea, groupDistance;
    std::string log;
  };
  const Case cases[] = {
      {"k 0.6", 0.6, {}, {}, ""},
      {"k 1", 1.0, {}, {}, ""},
      {"k 10", 10.0, {}, {}, ""},
      {"k 0", {}, {}, {}, ""},  // R would be 0: passed over
      {"k -1", {}, {}, {}, ""},
      {"k 10.5", {}, {}, {}, ""},
      {"k 0,6", {}, {}, {}, ""},  // a decimal comma is not a number here
      {"k nan", {}, {}, {}, ""},
      {"k", {}, {}, {}, ""},
      {"min_area 0", {}, 0.0, {}, ""},
      {"min_area 12.5", {}, 12.5, {}, ""},
      {"min_area -3", {}, {}, {}, ""},
      {"min_area 20000", {}, {}, {}, ""},
      {"group_distance 7", {}, {}, 7.0, ""},
      {"group_distance 4.25", {}, {}, 4.25, ""},
      {"group_distance 0", {}, {}, {}, ""},
      {"group_distance 90", {}, {}, {}, ""},
      {"group_distance 7 deg", {}, {}, {}, ""},
      {"log /home/o/Solar log/vorla.sqlite", {}, {}, {}, "/home/o/Solar log/vorla.sqlite"},
      {"log ", {}, {}, {}, ""},
      {"log", {}, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const MeasureSettings s = ParseMeasureSettings(std::string(c.line) + "\n");
    EXPECT_EQ(s.K, c.k);
    EXPECT_EQ(s.MinAreaMsh, c.minArea);
    EXPECT_EQ(s.GroupDistanceDeg, c.groupDistance);
    EXPECT_EQ(s.LogPath, c.log);
    // What was read is written and read back the same.
    EXPECT_EQ(ParseMeasureSettings(FormatMeasureSettings(s)), s);
  }
  // All together with the older keys, through the file.
  MeasureSettings all;
  all.Geometry = WindowGeometry{1, 2, 800, 600};
  all.CameraOffsets["Canon EOS 600D"] = 60;
  all.K = 0.1 + 0.2;  // no short decimal: the text must still give it back
  all.MinAreaMsh = 5;
  all.GroupDistanceDeg = 3.5;
  all.LogPath = "/tmp/a log.sqlite";
  const vorla::test::TempDir dir;
  ASSERT_TRUE(WriteMeasureSettings(dir.Str(), all));
  EXPECT_EQ(ReadMeasureSettings(dir.Str()), all);
  // An older file without them reads as before: the defaults.
  const MeasureSettings old = ParseMeasureSettings("geometry 1 2 800 600\ncamera +01:00 X\n");
  EXPECT_FALSE(old.K || old.MinAreaMsh || old.GroupDistanceDeg);
  EXPECT_TRUE(old.LogPath.empty());
}

}  // namespace
}  // namespace vorla::measure
