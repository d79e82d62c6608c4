// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of vorla-calc detect written and read back, with and without
// positions, under a comma locale; refusals name the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calc/calculator.h"
#include "locale_guard.h"
#include "tables/spot_rows.h"

namespace vorla::cli {
namespace {

using namespace calc;
using namespace tables;

detection::DetectionResult TwoFeatures(bool positions) {
  detection::DetectionResult r;
  r.HavePositions = positions;
  detection::DetectedFeature a;
  a.Group = 1, a.Feature = 1, a.XPx = 140.25, a.YPx = 180.5;
  a.Latitude = -12.125, a.Longitude = 74.5, a.Cmd = -42.75;
  a.Mu = 0.7378, a.AreaMsh = 287.33, a.UmbraMsh = 58.125, a.Umbrae = 2, a.Penumbra = true;
  detection::DetectedFeature b = a;
  b.Group = 2, b.Feature = 2, b.XPx = 260, b.Penumbra = false, b.Limb = true, b.Umbrae = 1;
  b.UmbraMsh = b.AreaMsh = 33.5;
  r.Features = {a, b};
  r.Groups.resize(2);
  r.Groups[0].Class = "Dko";
  r.Groups[1].Class = "Axx";
  return r;
}

TEST(SpotRows, RoundTripUnderACommaLocale) {
  const vorla::test::LocaleGuard comma("de_DE.UTF-8");
  for (const bool positions : {true, false}) {
    SCOPED_TRACE(positions);
    const detection::DetectionResult r = TwoFeatures(positions);
    std::string text = std::string(kSpotHeader) + '\n';
    AppendSpotRows(text, r, "a, b.jpg", positions ? "2014-03-29" : "", positions ? "10:30:00" : "");
    std::vector<SpotRow> rows;
    std::string reason;
    ASSERT_TRUE(ReadSpotRows(text, rows, reason)) << reason;
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const auto& f = r.Features[i];
      const auto& s = rows[i];
      EXPECT_EQ(s.File, "a, b.jpg");
      EXPECT_EQ(s.Group, f.Group);
      EXPECT_EQ(s.Feature, f.Feature);
      EXPECT_EQ(s.XPx, f.XPx);
      EXPECT_EQ(s.YPx, f.YPx);
      EXPECT_EQ(s.Latitude.has_value(), positions);
      if (positions) {
        EXPECT_EQ(*s.Latitude, f.Latitude);
        EXPECT_EQ(*s.Longitude, f.Longitude);
        EXPECT_EQ(*s.Cmd, f.Cmd);
      }
      EXPECT_EQ(s.Mu, f.Mu);
      EXPECT_EQ(s.AreaMsh, f.AreaMsh);
      EXPECT_EQ(s.UmbraMsh, f.UmbraMsh);
      EXPECT_EQ(s.Umbrae, f.Umbrae);
      EXPECT_EQ(s.Penumbra, f.Penumbra);
      EXPECT_EQ(s.Limb, f.Limb);
      EXPECT_EQ(s.Class, r.Groups[i].Class);
    }
  }
}

// Rows read back into a result: each group keeps the class its rows give,
// whatever order the groups come in and wherever their features lie
// (two features of different groups at the same pixel included).
TEST(SpotRows, ResultKeepsEachGroupsClass) {
  std::vector<SpotRow> rows(3);
  rows[0].Group = 1, rows[0].Feature = 1, rows[0].XPx = 300, rows[0].YPx = 200;
  rows[0].Class = "Hsx";
  rows[1].Group = 2, rows[1].Feature = 2, rows[1].XPx = 100, rows[1].YPx = 200;
  rows[1].Class = "Cao";
  rows[2] = rows[1];
  rows[2].Group = 3, rows[2].Feature = 3, rows[2].Class = "Axx";
  for (SpotRow& r : rows) r.AreaMsh = r.UmbraMsh = 20, r.Mu = 0.9;
  detection::DetectionInput input;
  input.Disk = imaging::Circle{200, 200, 150};
  const detection::DetectionResult r = SpotResultOfRows(rows, input, detection::DetectionOptions{});
  ASSERT_EQ(r.Groups.size(), 3u);
  // Numbered east to west (east at +x, the default orientation).
  std::vector<std::string> classes;
  for (const detection::SpotGroup& g : r.Groups) classes.push_back(g.Class);
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, (std::vector<std::string>{"Axx", "Cao", "Hsx"}));
  for (const detection::SpotGroup& g : r.Groups) {
    if (g.XPx > 250) {
      EXPECT_EQ(g.Class, "Hsx") << g.Number;
    }
  }
  // A feature's diameter from its area, as the detection gives it.
  EXPECT_NEAR(r.Features[0].DiameterDeg, detection::AreaDiameterDeg(20), 1e-12);
}

TEST(SpotRows, RefusalsNameTheLine) {
  struct Row {
    std::string text;
    const char* reason;
  };
  const std::string h = std::string(kSpotHeader) + '\n';
  const std::vector<Row> rows = {
      {"", "the file is empty"},
      {"file,date,time\n", "no column group"},
      {h + "f,,,1,1,x,2,,,,0.5,10,10,1,0,0,Axx\n", "line 2: a number does not read"},
      {h + "f,,,1,1,1,2,,,,0.5,10,10,1,2,0,Axx\n", "line 2: penumbra does not read"},
  };
  for (const Row& row : rows) {
    std::vector<SpotRow> out;
    std::string reason;
    EXPECT_FALSE(ReadSpotRows(row.text, out, reason));
    EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace vorla::cli
