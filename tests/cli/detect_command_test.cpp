// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc detect, run as the real program on images the tests write:
// the columns and their order, --summary with k, several images in their
// order, no instant, the overlay, and one-line refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.h"
#include "synthetic_disk.h"
#include "two_group_disk.h"

namespace vorla::cli::test {
namespace {

using imaging::ImageBuffer;
using imaging::test::SyntheticDisk;

const std::string kFeatureHeader =
    "file,date,time,group,feature,x_px,y_px,latitude,longitude,cmd,mu,area_msh,umbra_msh,"
    "umbrae,penumbra,limb,class";
const std::string kSummaryHeader =
    "file,date,time,groups,spots,wolf,k,north_groups,south_groups,north_spots,south_spots,"
    "classes";

SyntheticDisk Spotless() {
  SyntheticDisk s = TwoGroupDisk();
  s.Spots.clear();
  return s;
}

class DetectCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePgm(dir.Dir() / "two.pgm", imaging::test::Render(TwoGroupDisk()));
    WritePgm(dir.Dir() / "none.pgm", imaging::test::Render(Spotless()));
  }
  ScratchDir dir;
};

TEST_F(DetectCommandTest, OneRowPerFeatureByGroupEastToWest) {
  const CliRun r =
      RunExecutable({"detect", "two.pgm", "--date", "2003-10-28", "--time", "11:05:00"}, dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const Csv csv = ParseCsv(r.Out);
  EXPECT_EQ(csv.Header, ParseCsv(kFeatureHeader + "\n").Header);
  ASSERT_EQ(csv.Rows.size(), 2u);
  // East is on the left of a direct photograph (the default): the pore is group 1.
  EXPECT_EQ(csv.At(0, "group"), "1");
  EXPECT_EQ(csv.At(0, "feature"), "1");
  EXPECT_NEAR(csv.Number(0, "x_px"), 140, 0.3);
  EXPECT_EQ(csv.At(0, "penumbra"), "0");
  EXPECT_EQ(csv.At(0, "class"), "Axx");
  EXPECT_EQ(csv.At(1, "group"), "2");
  EXPECT_NEAR(csv.Number(1, "x_px"), 260, 0.3);
  EXPECT_EQ(csv.At(1, "penumbra"), "1");
  EXPECT_EQ(csv.At(1, "umbrae"), "1");
  EXPECT_EQ(csv.At(1, "class")[0], 'H');
  EXPECT_LT(csv.Number(0, "cmd"), csv.Number(1, "cmd"));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(csv.At(i, "date"), "2003-10-28");
    EXPECT_EQ(csv.At(i, "limb"), "0");
    EXPECT_GT(csv.Number(i, "mu"), 0.8);
    EXPECT_GE(csv.Number(i, "area_msh"), csv.Number(i, "umbra_msh"));
  }
}

TEST_F(DetectCommandTest, SummaryOfSeveralImagesInTheirOrderWithK) {
  const CliRun r = RunExecutable({"detect", "two.pgm", "none.pgm", "two.pgm", "--summary", "--k",
                                  "0.6", "--date", "2003-10-28", "--time", "11:05:00"},
                                 dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  const Csv csv = ParseCsv(r.Out);
  EXPECT_EQ(csv.Header, ParseCsv(kSummaryHeader + "\n").Header);
  ASSERT_EQ(csv.Rows.size(), 3u);
  EXPECT_EQ(csv.At(0, "file"), "two.pgm");
  EXPECT_EQ(csv.At(1, "file"), "none.pgm");
  EXPECT_EQ(csv.At(0, "groups"), "2");
  EXPECT_EQ(csv.At(0, "spots"), "2");
  EXPECT_NEAR(csv.Number(0, "wolf"), 0.6 * 22, 1e-9);
  EXPECT_EQ(csv.At(0, "k"), "0.6");
  EXPECT_EQ(csv.Number(0, "north_groups") + csv.Number(0, "south_groups"), 2);
  EXPECT_EQ(csv.At(0, "classes").substr(0, 4), "Axx ");
  EXPECT_EQ(csv.At(1, "groups"), "0");
  EXPECT_EQ(csv.At(1, "wolf"), "0");
  EXPECT_EQ(csv.At(1, "classes"), "");
  EXPECT_EQ(csv.Rows[2], csv.Rows[0]);
}

TEST_F(DetectCommandTest, WithoutInstantPositionsEmptyAndANote) {
  const CliRun r = RunExecutable({"detect", "two.pgm", "--summary"}, dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("two.pgm: no date and time"), std::string::npos) << r.Err;
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
  const Csv csv = ParseCsv(r.Out);
  EXPECT_EQ(csv.At(0, "groups"), "2");
  EXPECT_EQ(csv.At(0, "north_groups"), "");
  const CliRun rows = RunExecutable({"detect", "two.pgm"}, dir.Str());
  const Csv features = ParseCsv(rows.Out);
  ASSERT_EQ(features.Rows.size(), 2u);
  EXPECT_EQ(features.At(0, "latitude"), "");
  EXPECT_EQ(features.At(0, "cmd"), "");
  EXPECT_GT(features.Number(1, "area_msh"), 0);
}

TEST_F(DetectCommandTest, OverlayWritten) {
  const CliRun r = RunExecutable(
      {"detect", "two.pgm", "--date", "2003-10-28", "--time", "11:05:00", "--overlay", "out.png"},
      dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_GT(std::filesystem::file_size(dir.Dir() / "out.png"), 1000u);
}

// The image commands read their instant and orientation alike: detect
// places each feature where measure places its pixel, whether north is
// given in degrees, as solar north up, or east right.
TEST_F(DetectCommandTest, SameOrientationAsMeasure) {
  const std::vector<std::vector<std::string>> orientations = {
      {"--north", "solar"}, {"--north", "solar", "--east", "right"}, {"--north", "-33.5"}};
  const std::vector<std::string> instant = {"--date", "2003-10-28", "--time", "11:05:00"};
  for (const auto& orientation : orientations) {
    std::vector<std::string> detect = {"detect", "two.pgm"};
    detect.insert(detect.end(), orientation.begin(), orientation.end());
    detect.insert(detect.end(), instant.begin(), instant.end());
    const CliRun d = RunExecutable(detect, dir.Str());
    ASSERT_EQ(d.Status, 0) << d.Err;
    const Csv features = ParseCsv(d.Out);
    ASSERT_EQ(features.Rows.size(), 2u) << orientation[1];
    std::vector<std::string> measure = {"measure", "two.pgm"};
    for (std::size_t i = 0; i < features.Rows.size(); ++i) {
      measure.push_back("--at");
      measure.push_back(features.At(i, "x_px") + "," + features.At(i, "y_px"));
    }
    measure.insert(measure.end(), orientation.begin(), orientation.end());
    measure.insert(measure.end(), instant.begin(), instant.end());
    const CliRun m = RunExecutable(measure, dir.Str());
    ASSERT_EQ(m.Status, 0) << m.Err;
    const Csv points = ParseCsv(m.Out);
    for (std::size_t i = 0; i < features.Rows.size(); ++i) {
      for (const char* column : {"latitude", "longitude", "cmd"}) {
        EXPECT_NEAR(features.Number(i, column), points.Number(i, column), 1e-9)
            << orientation[1] << " " << column;
      }
    }
  }
  // The same refusal from both for a direction that is neither.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"detect", "two.pgm", "--north", "up"},
        std::vector<std::string>{"measure", "two.pgm", "--north", "up", "--at", "1,1"}}) {
    const CliRun r = RunExecutable(args, dir.Str());
    EXPECT_EQ(r.Status, 2) << args[0];
    EXPECT_NE(r.Err.find("--north must be a number of degrees or solar"), std::string::npos)
        << r.Err;
  }
}

TEST_F(DetectCommandTest, Refusals) {
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Row> rows = {
      {{"detect"}, "detect needs at least one IMAGE"},
      {{"detect", "two.pgm", "--k", "0"}, "--k must be a number above 0"},
      {{"detect", "two.pgm", "--min-area", "-1"}, "--min-area must be"},
      {{"detect", "two.pgm", "--group-distance", "abc"}, "--group-distance must be"},
      {{"detect", "two.pgm", "--date", "2003-10-28"}, "--date and --time go together"},
      {{"detect", "two.pgm", "none.pgm", "--overlay", "o.png"}, "--overlay takes one IMAGE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const CliRun r = RunExecutable(row.args, dir.Str());
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find(row.message), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1);
    EXPECT_EQ(r.Out, "");
  }
  // An image that cannot be read: its one line, status 2, the others done.
  const CliRun r = RunExecutable({"detect", "missing.png", "two.pgm", "--summary"}, dir.Str());
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("missing.png: "), std::string::npos);
  const Csv csv = ParseCsv(r.Out);
  ASSERT_EQ(csv.Rows.size(), 1u);
  EXPECT_EQ(csv.At(0, "file"), "two.pgm");
}

}  // namespace
}  // namespace vorla::cli::test

namespace vorla::cli::test {
namespace {

// A summary of another day than the images is used all the same, with one
// warning for the whole command that says by how much: the summary is valid
// at 2014-03-29 00:00 UT, the images are of 2014-09-13 10:30 UT, 168 days
// and 10.5 hours later.
TEST_F(DetectCommandTest, RegionsOfAnotherDayWarnOnceAndGoOn) {
  const std::string srs = VORLA_TEST_FIXTURES "/srs/20140329SRS.txt";
  const CliRun r = RunExecutable({"detect", "two.pgm", "two.pgm", "--regions", srs, "--date",
                                  "2014-09-13", "--time", "10:30:00"},
                                 dir.Str());
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "vorla-calc: detect: warning: " + srs +
                       ": the summary of 2014-03-29 is 168.4 days before the instant; used all "
                       "the same\n");
  EXPECT_EQ(ParseCsv(r.Out).Rows.size(), 4u);
  // The summary's own day: no warning.
  const CliRun same = RunExecutable(
      {"detect", "two.pgm", "--regions", srs, "--date", "2014-03-29", "--time", "10:30:00"},
      dir.Str());
  ASSERT_EQ(same.Status, 0) << same.Err;
  EXPECT_EQ(same.Err, "");
  // measure and grid say the same of themselves, once, and go on.
  struct Other {
    const char* Command;
    std::vector<std::string> Args;
  };
  const Other others[] = {
      {"measure",
       {"measure", "two.pgm", "--at", "100,100", "--regions", srs, "--date", "2014-09-13", "--time",
        "10:30:00"}},
      {"grid", {"grid", "2014-09-13", "10:30:00", "--regions", srs, "--output", "grid.svg"}},
  };
  for (const Other& o : others) {
    const CliRun run = RunExecutable(o.Args, dir.Str());
    ASSERT_EQ(run.Status, 0) << o.Command << ": " << run.Err;
    EXPECT_EQ(run.Err, std::string("vorla-calc: ") + o.Command + ": warning: " + srs +
                           ": the summary of 2014-03-29 is 168.4 days before the instant; used "
                           "all the same\n")
        << o.Command;
  }
}

}  // namespace
}  // namespace vorla::cli::test
