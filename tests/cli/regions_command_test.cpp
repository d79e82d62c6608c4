// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc regions over the hand-written summaries of tests/fixtures/srs:
// its columns, the empty fields of each section, the rotation to --at and
// the errors.

#include <gtest/gtest.h>

#include <cmath>

#include "cli_test_util.h"
#include "ephemeris/calendar.h"
#include "locale_guard.h"
#include "regions/rotation.h"

namespace vorla::cli::test {
namespace {

const std::string kSrs = VORLA_TEST_FIXTURES "/srs/";

TEST(RegionsCommand, EveryColumnOfEachSection) {
  const CliRun r = RunInProcess({"regions", kSrs + "20120305SRS.txt", kSrs + "20160101SRS.txt"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const Csv csv = ParseCsv(r.Out);
  EXPECT_EQ(csv.Header,
            (std::vector<std::string>{"file", "issued", "valid", "section", "number", "latitude",
                                      "cmd", "carrington_longitude", "area_msh", "class", "extent",
                                      "spots", "mag_type", "at", "cmd_at", "visible"}));
  ASSERT_EQ(csv.Rows.size(), 5u);
  const std::string file = kSrs + "20120305SRS.txt";
  // The fixture's text read by eye; sections I and II of a corrected copy.
  EXPECT_EQ(csv.Rows[1],
            (std::vector<std::string>{file, "2012-03-05 00:46:00", "2012-03-05 00:00:00", "I",
                                      "11429", "18", "-33", "322", "1270", "Ekc", "16", "36",
                                      "Beta-Gamma-Delta", "", "", ""}));
  EXPECT_EQ(csv.Rows[2],
            (std::vector<std::string>{file, "2012-03-05 00:46:00", "2012-03-05 00:00:00", "II",
                                      "11418", "23", "", "225", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(csv.At(4, "section"), "IA");
  EXPECT_EQ(csv.At(4, "number"), "12470");
  EXPECT_EQ(csv.At(4, "cmd"), "71");
  EXPECT_EQ(csv.At(4, "area_msh"), "");
  EXPECT_EQ(csv.At(4, "valid"), "2016-01-01 00:00:00");
}

TEST(RegionsCommand, AtTheValidInstantAndTwelveHoursLater) {
  {
    vorla::test::LocaleGuard german("de_DE.UTF-8");  // numbers keep their point
    const CliRun r = RunInProcess(
        {"regions", kSrs + "20120305SRS.txt", "--at", "2012-03-05", "00:00:00"}, kYearFileDir);
    ASSERT_EQ(r.Status, 0) << r.Err;
    const Csv csv = ParseCsv(r.Out);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(csv.At(i, "at"), "2012-03-05 00:00:00");
      EXPECT_EQ(csv.At(i, "cmd_at"), csv.At(i, "cmd"));
      EXPECT_EQ(csv.At(i, "visible"), "1");
    }
  }
  const CliRun r = RunInProcess(
      {"regions", "--at", "2012-03-05", "12:00:00", kSrs + "20120305SRS.txt"}, kYearFileDir);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const Csv csv = ParseCsv(r.Out);
  ASSERT_EQ(csv.Rows.size(), 3u);
  // S17W47 carried half a day by the law of regions/rotation.h.
  EXPECT_DOUBLE_EQ(csv.Number(0, "cmd_at"), regions::RotatedCmd(-17, 47, 0.0, 0.5));
  EXPECT_NEAR(csv.Number(0, "cmd_at") - 47.0, 6.5, 0.2);
  // The returning region N23 at Lo 225 with L0 348.39 at that instant
  // (vorla-calc params 2012-03-05 12:00:00): CMD -123.39, behind the east
  // limb.
  EXPECT_EQ(csv.At(2, "visible"), "0");
  EXPECT_NEAR(csv.Number(2, "cmd_at"), -123.39, 0.01);
}

TEST(RegionsCommand, ErrorsNameTheFileAndLineAndWriteNoRows) {
  ScratchDir dir;
  WriteFile(dir.File("bad.txt"),
            ":Issued: 2015 Jan 01 0030 UTC\n"
            "I.  Regions with Sunspots.  Locations Valid at 31/2400Z\n"
            "2246 N19W56 108 0070 Hsx 01 01 Alpha\n"
            "2247 N19W56 108\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const Case cases[] = {
      {{"regions", kSrs + "20120305SRS.txt", dir.File("bad.txt")},
       "vorla-calc: regions: " + dir.File("bad.txt") +
           ":4: a row of section I with fewer than 8 columns\n"},
      {{"regions", dir.File("none.txt")},
       "vorla-calc: regions: " + dir.File("none.txt") +
           ": cannot be read (no such regular file)\n"},
      {{"regions"}, "vorla-calc: regions needs one or more SRSFILE (see vorla-calc --help)\n"},
      {{"regions", kSrs + "20120305SRS.txt", "--at", "2012-03-05"},
       "vorla-calc: --at needs DATE and TIME (see vorla-calc --help)\n"},
      {{"regions", kSrs + "20120305SRS.txt", "--at", "2012-02-30", "12:00:00"},
       "vorla-calc: DATE must be YYYY-MM-DD from 1601 to 9999: 2012-02-30 (see vorla-calc "
       "--help)\n"},
      {{"regions", kSrs + "20120305SRS.txt", "--north", "3"},
       "vorla-calc: unknown option --north (see vorla-calc --help)\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = RunInProcess(c.Args);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Out, "");
  }
}

// measure --regions over the generated image whose spots the summary
// 20140329SRS.txt was written for (its locations are those of the spots at
// 10:30 carried back to 00:00 by the rotation law, rounded to degrees).
TEST(RegionsCommand, MeasureNamesThePointsAndDrawsTheRegions) {
  const ScratchDir dir;
  const std::string image = VORLA_TEST_FIXTURES "/images/spots_jpeg75.jpg";
  const std::vector<std::string> base = {
      "measure", image,      "--date",    "2014-03-29",
      "--time",  "10:30:00", "--at",      "152.5,92",
      "--at",    "77,119.5", "--at",      "171.5,170",
      "--at",    "100,100",  "--regions", kSrs + "20140329SRS.txt"};
  std::vector<std::string> args = base;
  args.insert(args.end(), {"--overlay", "o.png"});
  const CliRun r = RunExecutable(args, dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  const Csv csv = ParseCsv(r.Out);
  ASSERT_EQ(csv.Rows.size(), 4u);
  EXPECT_EQ(csv.Header.back(), "noaa");
  EXPECT_EQ(csv.At(0, "noaa"), "12017");
  EXPECT_EQ(csv.At(1, "noaa"), "12018");
  EXPECT_EQ(csv.At(2, "noaa"), "12020");
  EXPECT_EQ(csv.At(3, "noaa"), "");  // no region within 5 degrees
  EXPECT_GT(ReadFile(dir.Dir() / "o.png").size(), 100u);

  // Rounding to whole degrees keeps every spot more than 0.1 degree from
  // its region's location.
  args = base;
  args.insert(args.end(), {"--tolerance", "0.1"});
  const Csv tight = ParseCsv(RunExecutable(args, dir.Str()).Out);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(tight.At(i, "noaa"), "") << i;

  // Without --regions the columns are measure's own.
  const CliRun plain =
      RunExecutable(std::vector<std::string>(base.begin(), base.end() - 2), dir.Str());
  EXPECT_EQ(ParseCsv(plain.Out).Header.back(), "long_text");

  for (const char* bad : {"0", "-1", "91", "x"}) {
    args = base;
    args.insert(args.end(), {"--tolerance", bad});
    const CliRun b = RunExecutable(args, dir.Str());
    EXPECT_EQ(b.Status, 2) << bad;
    EXPECT_NE(b.Err.find("--tolerance must be"), std::string::npos) << b.Err;
  }
  args = base;
  args.back() = "missing.txt";
  const CliRun missing = RunExecutable(args, dir.Str());
  EXPECT_EQ(missing.Status, 2);
  EXPECT_EQ(missing.Err,
            "vorla-calc: measure: missing.txt: cannot be read (no such regular file)\n");
}

// detect --regions: each group named by the region nearest to its centre,
// in the feature rows and in the summary.
TEST(RegionsCommand, DetectNamesTheGroups) {
  const ScratchDir dir;
  const std::vector<std::string> base = {
      "detect",    VORLA_TEST_FIXTURES "/images/spots_jpeg75.jpg",
      "--date",    "2014-03-29",
      "--time",    "10:30:00",
      "--regions", kSrs + "20140329SRS.txt"};
  const CliRun r = RunExecutable(base, dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  const Csv csv = ParseCsv(r.Out);
  ASSERT_EQ(csv.Rows.size(), 3u);
  EXPECT_EQ(csv.Header.back(), "noaa");
  // Groups numbered east to west: the spots of 12018, 12017 and 12020.
  EXPECT_EQ(csv.At(0, "noaa"), "12018");
  EXPECT_EQ(csv.At(1, "noaa"), "12017");
  EXPECT_EQ(csv.At(2, "noaa"), "12020");
  std::vector<std::string> summary = base;
  summary.push_back("--summary");
  const Csv s = ParseCsv(RunExecutable(summary, dir.Str()).Out);
  EXPECT_EQ(s.At(0, "noaa"), "12018 12017 12020");
  summary.insert(summary.end(), {"--tolerance", "0.1"});
  EXPECT_EQ(ParseCsv(RunExecutable(summary, dir.Str()).Out).At(0, "noaa"), "- - -");
  const CliRun bad = RunExecutable(
      {"detect", VORLA_TEST_FIXTURES "/images/spots_jpeg75.jpg", "--regions", "none.txt"},
      dir.Str());
  EXPECT_EQ(bad.Status, 2);
  EXPECT_EQ(bad.Err, "vorla-calc: detect: none.txt: cannot be read (no such regular file)\n");
  EXPECT_EQ(bad.Out, "");
}

}  // namespace
}  // namespace vorla::cli::test
