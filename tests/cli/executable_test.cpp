// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program itself: its command line, the working directory as
// the place of the year files, standard input and the exit statuses.

#include <gtest/gtest.h>

#include "cli_test_util.h"

namespace vorla::cli::test {
namespace {

TEST(Executable, HelpVersionAndBadCommandLines) {
  const ScratchDir dir;
  const CliRun help = RunExecutable({"--help"}, dir.Str());
  EXPECT_EQ(help.Status, 0);
  for (const char* command : {"table", "params", "spot", "batch", "session"}) {
    EXPECT_NE(help.Out.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
  const CliRun version = RunExecutable({"--version"}, dir.Str());
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out.rfind("vorla-calc ", 0), 0u);

  struct Case {
    std::vector<std::string> Args;
  };
  const Case bad[] = {{{}},
                      {{"tabel", "1990"}},
                      {{"params"}},
                      {{"batch", "a.csv", "b.csv"}},
                      {{"batch", "no-such-file.csv"}},
                      {{"session", "--today", "tomorrow"}},
                      {{"spot", "1990-01-01", "00:00:00", "1", "1", "-x"}}};
  for (const Case& c : bad) {
    const CliRun r = RunExecutable(c.Args, dir.Str());
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
}

// The year file is found in the working directory; the same date elsewhere
// falls back to the formulae. Negative coordinates are numbers, not options.
TEST(Executable, YearFileInTheWorkingDirectory) {
  const CliRun inFixture =
      RunExecutable({"spot", "2030-03-01", "00:00:00", "20", "-30", "--flip"}, kYearFileDir);
  ASSERT_EQ(inFixture.Status, 0) << inFixture.Err;
  const Csv a = ParseCsv(inFixture.Out);
  EXPECT_EQ(a.At(0, "source"), "file");
  EXPECT_EQ(a.At(0, "y_mm"), "-30");
  // Flip of (20, -30) is the plain (20, 30) of the published example.
  EXPECT_NEAR(a.Number(0, "latitude"), 13.2597, 1e-4);
  EXPECT_NEAR(a.Number(0, "longitude"), 176.6496, 1e-4);

  const ScratchDir elsewhere;
  const Csv b = ParseCsv(RunExecutable({"params", "2030-03-01"}, elsewhere.Str()).Out);
  EXPECT_EQ(b.At(0, "source"), "computed");
}

TEST(Executable, BatchFromStandardInputAndSessionScript) {
  const CliRun batch = RunExecutable({"batch"}, kYearFileDir, kFixtures + "/batch_sheet.csv");
  EXPECT_EQ(batch.Status, 1);
  EXPECT_EQ(ParseCsv(batch.Out).Rows.size(), 11u);

  const ScratchDir dir;
  WriteFile(dir.Dir() / "script.txt", "menu N4in\nclose\n");
  const CliRun session = RunExecutable({"session", "--today=2003-03-03", "script.txt"}, dir.Str());
  EXPECT_EQ(session.Status, 0) << session.Err;
  EXPECT_EQ(std::count(session.Out.begin(), session.Out.end(), '\n'), 3);
  // The settings file went to the working directory: 4 inches.
  EXPECT_NE(ReadFile(dir.Dir() / "vorlasettings.dat").find("inch"), std::string::npos);
}

}  // namespace
}  // namespace vorla::cli::test
