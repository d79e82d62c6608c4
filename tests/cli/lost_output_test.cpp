// SPDX-License-Identifier: GPL-3.0-or-later
// What vorla-calc does when its output is lost or its input cannot be read,
// and with year and settings files that are not regular files: every
// command ends, with a one-line message and a status that is not 0 where
// something was lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <streambuf>

#include <nlohmann/json.hpp>

#include "cli/batch.h"
#include "cli_test_util.h"
#include "hostile_files.h"

namespace vorla::cli::test {
namespace {

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Every command with its output on a full disk (/dev/full).
TEST(LostOutput, EveryCommandIntoAFullDisk) {
  const std::string kCleanImage = std::string(VORLA_TEST_FIXTURES) + "/images/clean.png";
  const ScratchDir dir;
  WriteFile(dir.Dir() / "sheet.csv", "date,time,x,y\n2001-06-01,12:00:00,20,30\n");
  WriteFile(dir.Dir() / "script.txt", "menu N4in\nclose\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Input;  // file for standard input, in `dir`
  };
  const Case cases[] = {
      {{"--help"}, ""},
      {{"--version"}, ""},
      {{"table", "2001"}, ""},
      {{"table", "2030"}, ""},
      {{"params", "2001-06-01"}, ""},
      {{"spot", "2001-06-01", "12:00:00", "20", "30"}, ""},
      {{"batch", "sheet.csv"}, ""},
      {{"batch"}, "sheet.csv"},
      {{"session", "--today", "2001-06-01", "script.txt"}, ""},
      {{"session", "--today", "2001-06-01"}, ""},
      {{"fit", kCleanImage}, ""},
      {{"measure", kCleanImage, "--at", "200,200", "--date", "2001-06-01", "--time", "12:00:00"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : ""));
    const CliRun r = RunExecutable(
        c.Args, dir.Str(), c.Input.empty() ? "" : (dir.Dir() / c.Input).string(), "/dev/full");
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_EQ(r.Err.rfind("vorla-calc: cannot write the output: No space left on device", 0), 0u)
        << r.Err;
  }
}

TEST(LostOutput, HelpNamesTheExitStatuses) {
  const std::string help = RunInProcess({"--help"}).Out;
  for (const char* line :
       {"  2  a bad command line, a missing column, an input that cannot be read,",
        "     a session script without a single known event",
        "  3  the output could not be written"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

// A stream buffer that takes `room` bytes and then fails, counting what it
// was offered.
class FullDisk : public std::streambuf {
 public:
  explicit FullDisk(std::size_t room) : room_(room) {}
  std::size_t Offered() const { return offered_; }
  std::size_t Taken() const { return taken_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    offered_ += static_cast<std::size_t>(n);
    const std::size_t take = std::min(room_ - taken_, static_cast<std::size_t>(n));
    taken_ += take;
    return static_cast<std::streamsize>(take);
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::size_t room_, taken_ = 0, offered_ = 0;
};

// A long batch stops as soon as a write fails instead of working out the
// rest of the sheet for nothing.
TEST(LostOutput, BatchStopsAtTheFirstFailedWrite) {
  std::string sheet = "date,time,x,y\n";
  for (int i = 0; i < 100000; ++i) sheet += "2001-06-01,12:00:00,20,30\n";
  std::istringstream in(sheet);
  FullDisk disk(1000);
  std::ostream out(&disk);
  std::ostringstream err;
  const std::vector<std::string> args = {"batch"};
  EXPECT_EQ(RunCli(args, in, out, err), 3);
  EXPECT_EQ(Lines(err.str()), 1) << err.str();
  EXPECT_EQ(err.str().rfind("vorla-calc: cannot write the output", 0), 0u) << err.str();
  EXPECT_EQ(disk.Taken(), 1000u);
  // The whole answer would be some 30 MB; one buffer of it was offered.
  EXPECT_LT(disk.Offered(), 200000u);
}

// A FILE or SCRIPT that is a folder, and standard input from a folder: a
// message and status 2, not an empty success.
TEST(LostOutput, UnreadableInput) {
  const ScratchDir dir;
  std::filesystem::create_directory(dir.Dir() / "folder");
  struct Case {
    std::vector<std::string> Args;
    bool FromStandardInput;
  };
  const Case cases[] = {
      {{"batch", "folder"}, false},
      {{"batch"}, true},
      {{"session", "--today", "2001-06-01", "folder"}, false},
      {{"session", "--today", "2001-06-01"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + (c.FromStandardInput ? " <folder" : " folder"));
    const CliRun r = RunExecutable(c.Args, dir.Str(),
                                   c.FromStandardInput ? (dir.Dir() / "folder").string() : "");
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(Lines(r.Err), 1) << r.Err;
    EXPECT_NE(r.Err.find("cannot read"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Is a directory"), std::string::npos) << r.Err;
  }
}

// A session whose every event line is unknown did nothing the user asked
// for: status 2. Comments, blank lines and an empty script are no events.
TEST(LostOutput, SessionOfUnknownEvents) {
  const ScratchDir dir;
  const struct {
    const char* Script;
    int Status;
    int ErrLines;
  } cases[] = {
      {"", 0, 0},
      {"# a comment\n\n", 0, 0},
      {"fly away\n", 2, 2},
      {"fly away\n# a comment\nmenu NoSuchItem\n", 2, 3},
      {"fly away\nmenu N4in\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    const CliRun r = RunInProcess({"session", "--today", "2001-06-01"}, dir.Str(), c.Script);
    EXPECT_EQ(r.Status, c.Status);
    EXPECT_EQ(Lines(r.Err), c.ErrLines) << r.Err;
    EXPECT_GE(Lines(r.Out), 1);  // the state at start-up
  }
}

using vorla::test::Hostile;
using vorla::test::Plant;

// Every command with a FIFO, a link to /dev/zero, a sparse file of 1 GiB or
// a folder as the year file of 2030 and as the settings file. All end
// (RunExecutable stops a hang after a minute, and outside the sanitizer
// build allows 1 GiB of address space). A year file that is no regular file
// counts as missing: the formulae. The sparse file is a regular file, read
// up to its bound, and holds no row: a table without rows. A settings file
// that is no regular file counts as missing: the defaults.
TEST(LostOutput, HostileYearAndSettingsFiles) {
  for (const Hostile h :
       {Hostile::Fifo, Hostile::LinkToDevZero, Hostile::SparseGigabyte, Hostile::Directory}) {
    for (const bool asSettings : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(h)) + (asSettings ? " settings" : " year"));
      const ScratchDir dir;
      Plant(h, (dir.Dir() / (asSettings ? "vorlasettings.dat" : "vorladata2030.txt")).string());
      WriteFile(dir.Dir() / "sheet.csv", "date,time,x,y\n2030-06-01,12:00:00,20,30\n");
      const bool rowless = !asSettings && h == Hostile::SparseGigabyte;
      const char* source = rowless ? "file" : "computed";

      const CliRun table = RunExecutable({"table", "2030"}, dir.Str());
      EXPECT_EQ(table.Status, 0) << table.Err;
      const Csv t = ParseCsv(table.Out);
      EXPECT_EQ(t.Rows.size(), rowless ? 0u : 365u);
      if (!rowless) {
        EXPECT_EQ(t.At(0, "source"), source);
      }

      const CliRun params = RunExecutable({"params", "2030-06-01"}, dir.Str());
      EXPECT_EQ(params.Status, rowless ? 1 : 0) << params.Err;
      if (!rowless) {
        EXPECT_EQ(ParseCsv(params.Out).At(0, "source"), source);
      }

      const CliRun spot = RunExecutable({"spot", "2030-06-01", "12:00:00", "20", "30"}, dir.Str());
      EXPECT_EQ(spot.Status, rowless ? 1 : 0) << spot.Err;

      const CliRun batch = RunExecutable({"batch", "sheet.csv"}, dir.Str());
      EXPECT_EQ(batch.Status, rowless ? 1 : 0) << batch.Err;
      EXPECT_EQ(ParseCsv(batch.Out).Rows.size(), 1u);

      const CliRun session = RunExecutable({"session", "--today", "2030-06-01"}, dir.Str());
      EXPECT_EQ(session.Status, 0) << session.Err;
      const auto state = nlohmann::json::parse(session.Out.substr(0, session.Out.find('\n')));
      EXPECT_EQ(state["TableFromData"], rowless);
      EXPECT_EQ(state["DayCount"], rowless ? 0 : 365);
      EXPECT_EQ(state["FlipSign"], 1);
      EXPECT_EQ(state["DateFormat"], "l");
      EXPECT_EQ(state["DiskDiameter"], 150.0);
    }
  }
}

}  // namespace
}  // namespace vorla::cli::test
