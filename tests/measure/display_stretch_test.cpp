// SPDX-License-Identifier: GPL-3.0-or-later
// The display stretch: levels, brightness, contrast and curves.
#include <gtest/gtest.h>

#include "measure/display_stretch.h"

namespace vorla::measure {
namespace {

TEST(DisplayStretch, LevelsBrightnessContrastAndCurves) {
  imaging::ImageBuffer image;
  image.Resize(5, 1);
  image.SourceBits = 16;
  image.Pixels = {1000, 2000, 3000, 4000, imaging::kNoData};
  Stretch s;
  s.Black = 1000;
  s.White = 3000;
  const struct {
    int Brightness, Contrast;
    StretchCurve Curve;
    std::uint8_t Expected[5];
  } cases[] = {
      {0, 100, StretchCurve::Linear, {0, 128, 255, 255, 0}},
      {0, 200, StretchCurve::Linear, {0, 128, 255, 255, 0}},     // levels 1500..2500
      {0, 50, StretchCurve::Linear, {64, 128, 191, 255, 0}},     // levels 0..4000
      {50, 100, StretchCurve::Linear, {128, 255, 255, 255, 0}},  // levels 0..2000
      {0, 100, StretchCurve::SquareRoot, {0, 180, 255, 255, 0}},
  };
  for (const auto& c : cases) {
    s.Brightness = c.Brightness;
    s.Contrast = c.Contrast;
    s.Curve = c.Curve;
    std::vector<std::uint8_t> out;
    StretchToBytes(image, s, out);
    ASSERT_EQ(out.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(out[static_cast<std::size_t>(i)], c.Expected[i], 1)
          << "case brightness " << c.Brightness << " contrast " << c.Contrast << " pixel " << i;
    }
  }
}

TEST(DisplayStretch, EightBitDataShowAsTheyStand) {
  imaging::ImageBuffer image;
  image.Resize(2, 1);
  image.SourceBits = 8;
  const Stretch s = AutoStretch(image);
  EXPECT_EQ(s.Black, 0);
  EXPECT_EQ(s.White, 255);
}

}  // namespace
}  // namespace vorla::measure
