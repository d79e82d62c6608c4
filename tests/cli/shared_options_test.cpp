// SPDX-License-Identifier: GPL-3.0-or-later
// The options the image commands share are read by one reader each
// (image_options.h, ResolveGeometry, ReadJp2Bound): the same words give
// measure and detect the same frame, and a bad value is refused by every
// command that takes the option with the same line and exit status.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test_util.h"
#include "two_group_disk.h"

namespace vorla::cli::test {
namespace {

// measure and detect work a pixel out by the same code: the same frame
// gives the same place to the last bits of the printed digits.
constexpr double kSamePlaceDeg = 1e-9;
// P on 2003-10-28 is about 25 degrees: solar north up turns celestial
// north by far more than this.
constexpr double kTurnedByPDeg = 10;

const std::vector<std::string> kInstantWords = {"--date", "2003-10-28", "--time", "11:05:00"};

std::vector<std::string> Joined(std::vector<std::string> words,
                                const std::vector<std::string>& more) {
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

class SharedOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePgm(dir.Dir() / "spots.pgm", imaging::test::Render(TwoGroupDisk()));
  }

  // The features detect finds with `orientation`, and measure's rows at
  // their pixels with the same words.
  void DetectAndMeasure(const std::vector<std::string>& orientation, Csv& features, Csv& points) {
    const CliRun d = RunExecutable(
        Joined(Joined({"detect", "spots.pgm"}, orientation), kInstantWords), dir.Str());
    ASSERT_EQ(d.Status, 0) << d.Err;
    features = ParseCsv(d.Out);
    ASSERT_EQ(features.Rows.size(), 2u);
    std::vector<std::string> measure = {"measure", "spots.pgm"};
    for (std::size_t i = 0; i < features.Rows.size(); ++i) {
      measure.push_back("--at");
      measure.push_back(features.At(i, "x_px") + "," + features.At(i, "y_px"));
    }
    const CliRun m = RunExecutable(Joined(Joined(measure, orientation), kInstantWords), dir.Str());
    ASSERT_EQ(m.Status, 0) << m.Err;
    points = ParseCsv(m.Out);
    ASSERT_EQ(points.Rows.size(), features.Rows.size());
  }

  ScratchDir dir;
};

// --north and --east mean the same to measure and detect: each feature is
// where measure puts its pixel; solar north up is the celestial north that
// measure prints for it, given as a number.
TEST_F(SharedOptionsTest, MeasureAndDetectTakeTheSameOrientation) {
  struct Row {
    std::vector<std::string> orientation;
    bool solarNorthUp;
  };
  const std::vector<Row> rows = {
      {{"--north", "solar"}, true},
      {{"--north", "solar", "--east", "left"}, true},
      {{"--north", "solar", "--east", "right"}, true},
      {{"--north", "-33.5"}, false},
      {{"--north", "+12", "--east", "right"}, false},
      {{"--east", "right"}, false},
  };
  for (const Row& row : rows) {
    std::string name;
    for (const std::string& word : row.orientation) name += word + ' ';
    SCOPED_TRACE(name);
    Csv features, points;
    DetectAndMeasure(row.orientation, features, points);
    if (HasFatalFailure()) return;
    for (std::size_t i = 0; i < features.Rows.size(); ++i) {
      for (const char* column : {"latitude", "longitude", "cmd"}) {
        EXPECT_NEAR(features.Number(i, column), points.Number(i, column), kSamePlaceDeg) << column;
      }
    }
    if (!row.solarNorthUp) continue;
    // Solar north up is celestial north turned by P, as measure prints it.
    const std::string north = points.At(0, "north");
    EXPECT_GT(std::fabs(points.Number(0, "north")), kTurnedByPDeg) << north;
    std::vector<std::string> given = row.orientation;
    given[1] = north;
    Csv byNumber, unused;
    DetectAndMeasure(given, byNumber, unused);
    if (HasFatalFailure()) return;
    for (std::size_t i = 0; i < features.Rows.size(); ++i) {
      for (const char* column : {"latitude", "longitude", "cmd"}) {
        EXPECT_NEAR(features.Number(i, column), byNumber.Number(i, column), kSamePlaceDeg)
            << column << " with --north " << north;
      }
    }
  }
}

// A bad value of a shared option: the same one line from every command that
// takes the option, exit status 2, and no rows.
TEST_F(SharedOptionsTest, BadValuesRefusedAlikeByEveryCommand) {
  struct Row {
    std::vector<std::string> words;
    std::vector<std::string> commands;  // those that take the option
    std::string message;
  };
  const std::vector<std::string> all = {"fit", "measure", "detect"};
  const std::vector<std::string> framed = {"measure", "detect"};
  const std::vector<Row> rows = {
      {{"--geometry", "round"}, all, "--geometry must be fit or header: round"},
      {{"--jp2-samples-per-byte", "0"},
       all,
       "--jp2-samples-per-byte must be a whole number from 1 to 4294967296: 0"},
      {{"--jp2-samples-per-byte", "many"},
       all,
       "--jp2-samples-per-byte must be a whole number from 1 to 4294967296: many"},
      {{"--limb", "1"}, {"fit", "measure"}, "--limb must be X,Y in pixels: 1"},
      {{"--limb", "1,1", "--limb", "2,2"},
       {"fit", "measure"},
       "--limb needs at least three points"},
      {{"--centre", "1", "--radius", "5"}, framed, "--centre must be X,Y in pixels: 1"},
      {{"--centre", "1,1", "--radius", "-3"}, framed, "--radius must be a number above 0: -3"},
      {{"--centre", "1,1"}, framed, "--centre and --radius go together"},
      {{"--north", "up"}, framed, "--north must be a number of degrees or solar: up"},
      {{"--north", "Solar"}, framed, "--north must be a number of degrees or solar: Solar"},
      {{"--east", "west"}, framed, "--east must be left or right: west"},
      {{"--date", "2003-13-01", "--time", "11:05:00"},
       framed,
       "--date must be YYYY-MM-DD from 1601 to 9999: 2003-13-01"},
      {{"--date", "2003-10-28", "--time", "25:00:00"}, framed, "--time must be HH:MM:SS: 25:00:00"},
      {{"--tolerance", "0"}, framed, "--tolerance must be degrees above 0 up to 90: 0"},
      {{"--tolerance", "91"}, framed, "--tolerance must be degrees above 0 up to 90: 91"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    for (const std::string& command : row.commands) {
      SCOPED_TRACE(command);
      std::vector<std::string> args = {command, "spots.pgm"};
      if (command == "measure") args = Joined(args, {"--at", "200,200"});
      // The instant given, so that nothing but the bad value stops the command.
      if (command != "fit" && row.words.front() != "--date") args = Joined(args, kInstantWords);
      args = Joined(args, row.words);
      const CliRun r = RunExecutable(args, dir.Str());
      EXPECT_EQ(r.Status, 2);
      EXPECT_EQ(r.Err, "vorla-calc: " + row.message + " (see vorla-calc --help)\n");
      EXPECT_TRUE(ParseCsv(r.Out).Rows.empty()) << r.Out;
    }
  }
}

}  // namespace
}  // namespace vorla::cli::test
