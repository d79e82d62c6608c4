// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc and its image program: which program runs which command, the
// image program found beside vorla-calc or in the installation's libexec
// folder (never through PATH), its output and exit status passed through,
// and the calculator loading no image or Qt library.

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "cli_test_util.h"

namespace vorla::cli::test {
namespace {

namespace fs = std::filesystem;

// Every command the help text lists is in the one table, and the image
// program has exactly the commands that read images or draw with Qt.
TEST(ImageProgram, TableOfCommands) {
  const std::string help = HelpText();
  std::size_t listed = 0;
  for (const CommandEntry& c : Commands()) {
    EXPECT_NE(help.find("\n  " + std::string(c.Name) + " "), std::string::npos) << c.Name;
    ++listed;
    const bool image = c.Name == "fit" || c.Name == "measure" || c.Name == "grid" ||
                       c.Name == "detect" || c.Name == "log";
    EXPECT_EQ(c.Program == CommandProgram::Image, image) << c.Name;
  }
  EXPECT_GE(listed, 10u);

  struct Case {
    std::vector<std::string> Args;
    CommandProgram Program;
  };
  const Case cases[] = {
      {{}, CommandProgram::Calculator},
      {{"params", "2010-06-01"}, CommandProgram::Calculator},
      {{"fit", "sun.png"}, CommandProgram::Image},
      {{"measure", "sun.png", "--at", "1,2"}, CommandProgram::Image},
      {{"grid", "2003-09-07", "06:30:00", "--output", "a.svg"}, CommandProgram::Image},
      // The help text and the version come from the calculator.
      {{"fit", "sun.png", "--help"}, CommandProgram::Calculator},
      {{"grid", "-v"}, CommandProgram::Calculator},
      // After "--" a word is no option.
      {{"fit", "--", "--help"}, CommandProgram::Image},
      // An unknown or misplaced command is the calculator's error.
      {{"fitt", "sun.png"}, CommandProgram::Calculator},
      {{"--disk", "fit"}, CommandProgram::Calculator},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramFor(c.Args), c.Program) << (c.Args.empty() ? "" : c.Args[0]);
  }
}

// fit and detect go to the PNG program only when every file they name is a
// PNG and no overlay is asked for; other files go straight to the image
// program, without a detour.
TEST(ImageProgram, PngProgramOnlyForPngFiles) {
  const std::string dir = VORLA_TEST_FIXTURES "/images/";
  const std::string png = dir + "clean.png", fits = dir + "disk.fits",
                    jpeg = dir + "spots_jpeg75.jpg";
  struct Case {
    std::vector<std::string> Args;
    bool Png;
  };
  const Case cases[] = {
      {{"fit", png}, true},
      {{"detect", png, "--date", "2014-03-29", "--time", "10:30:00", "--summary"}, true},
      {{"fit", png, "no-such-file.png"}, true},  // the PNG program hands it over
      {{"fit", fits}, false},
      {{"fit", png, jpeg}, false},
      {{"detect", png, "--overlay", "out.png"}, false},
      {{"detect", png, "--regions", fits}, false},
      {{"measure", png, "--at", "1,2"}, false},
      {{"grid", "2003-09-07", "06:30:00"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.Args) words += a + ' ';
    EXPECT_EQ(ForPngProgram(c.Args), c.Png) << words;
  }
}

struct ProgramRun {
  int Status = -1;
  std::string Out, Err;
};

// `program` with `args` in `dir`, its environment's PATH set to `path`.
ProgramRun RunIn(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
                 const std::string& path) {
  ScratchDir capture;
  std::string command =
      "cd " + Quote(dir.string()) + " && PATH=" + Quote(path) + " exec " + Quote(program.string());
  for (const std::string& a : args) command.append(" ").append(Quote(a));
  command.append(" </dev/null >")
      .append(Quote((capture.Dir() / "out").string()))
      .append(" 2>")
      .append(Quote((capture.Dir() / "err").string()));
  const int raw = std::system(command.c_str());
  ProgramRun r;
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.Out = ReadFile(capture.Dir() / "out");
  r.Err = ReadFile(capture.Dir() / "err");
  return r;
}

const fs::path kCalc = VORLA_CALC_EXE;
const fs::path kImageProgram = fs::path(VORLA_CALC_EXE).parent_path() / "vorla-calc-image";
const fs::path kPngProgram = fs::path(VORLA_CALC_EXE).parent_path() / "vorla-calc-png";
const std::string kFixtures = VORLA_TEST_FIXTURES;

// The image program's output, error text and exit status come through
// vorla-calc unchanged.
TEST(ImageProgram, PassesOutputAndStatusThrough) {
  const ScratchDir dir;
  WriteFile(dir.Dir() / "not-an-image.png", "plain text\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Err;
  };
  const Case cases[] = {
      {{"fit", "not-an-image.png"},
       "vorla-calc: not-an-image.png: not a readable image (Unsupported image format)\n"},
      {{"fit", "no-such-file.png"}, "vorla-calc: no-such-file.png: cannot open the file\n"},
      {{"measure", "not-an-image.png"}, RunInProcess({"measure", "x.png"}).Err},
      {{"grid", "2003-09-07", "06:30:00"},
       "vorla-calc: grid needs --output FILE (see vorla-calc --help)\n"},
      {{"grid", "2003-09-07", "06:30:00", "--output", "out.txt"},
       RunInProcess({"grid", "2003-09-07", "06:30:00", "--output", "out.txt"}).Err},
  };
  for (const Case& c : cases) {
    const ProgramRun r = RunIn(kCalc, c.Args, dir.Dir(), "/usr/bin:/bin");
    EXPECT_EQ(r.Status, 2) << c.Args[0];
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, c.Err);
  }
  const ProgramRun grid =
      RunIn(kCalc, {"grid", "2003-09-07", "06:30:00", "--output", "out.svg"}, dir.Dir(), "/bin");
  EXPECT_EQ(grid.Status, 0) << grid.Err;
  EXPECT_TRUE(fs::is_regular_file(dir.Dir() / "out.svg"));
}

// An installed layout (bin/vorla-calc, libexec/vorla/vorla-calc-image)
// works; a vorla-calc without its image program says so in one line with
// exit status 2, even when the image program is on the PATH.
TEST(ImageProgram, FoundOnlyBesideOrInLibexec) {
  const ScratchDir root;
  WriteFile(root.Dir() / "empty.png", "");
  fs::create_directories(root.Dir() / "bin");
  fs::create_directories(root.Dir() / "libexec" / "vorla");
  fs::copy_file(kCalc, root.Dir() / "bin" / "vorla-calc");
  fs::copy_file(kImageProgram, root.Dir() / "libexec" / "vorla" / "vorla-calc-image");
  const std::vector<std::string> fit = {"fit", "empty.png"};
  const ProgramRun installed = RunIn(root.Dir() / "bin" / "vorla-calc", fit, root.Dir(), "/bin");
  EXPECT_EQ(installed.Status, 2);
  EXPECT_EQ(installed.Err, "vorla-calc: empty.png: an empty file\n");
  // With the PNG program beside it, which hands the empty file over.
  fs::copy_file(kPngProgram, root.Dir() / "libexec" / "vorla" / "vorla-calc-png");
  const ProgramRun handed = RunIn(root.Dir() / "bin" / "vorla-calc", fit, root.Dir(), "/bin");
  EXPECT_EQ(handed.Status, 2);
  EXPECT_EQ(handed.Err, "vorla-calc: empty.png: an empty file\n");

  fs::remove(root.Dir() / "libexec" / "vorla" / "vorla-calc-image");
  const ProgramRun alone =
      RunIn(root.Dir() / "bin" / "vorla-calc", fit, root.Dir(), kImageProgram.parent_path());
  EXPECT_EQ(alone.Status, 2);
  EXPECT_EQ(alone.Out, "");
  EXPECT_NE(alone.Err.find("vorla-calc-image"), std::string::npos) << alone.Err;
  EXPECT_EQ(std::count(alone.Err.begin(), alone.Err.end(), '\n'), 1) << alone.Err;
  // The calculator's own commands need no image program.
  const ProgramRun params =
      RunIn(root.Dir() / "bin" / "vorla-calc", {"params", "2010-06-01"}, root.Dir(), "/bin");
  EXPECT_EQ(params.Status, 0) << params.Err;
}

// The calculator loads no Qt, image or FITS library, and the PNG program
// none but libpng (the dynamic loader's own list, as ldd prints it).
TEST(ImageProgram, CalculatorLoadsNoImageLibrary) {
  struct Case {
    const fs::path* Program;
    std::vector<const char*> Absent;
    const char* Present;
  };
  const Case cases[] = {
      {&kCalc, {"libQt6", "libcfitsio", "libexif", "libopenjp2", "libpng"}, "libc.so"},
      {&kPngProgram, {"libQt6", "libcfitsio", "libexif", "libopenjp2", "libsqlite3"}, "libpng"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 " + Quote(c.Program->string()) + " >" +
                                Quote((dir.Dir() / "libs").string());
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string libs = ReadFile(dir.Dir() / "libs");
    EXPECT_NE(libs.find(c.Present), std::string::npos) << libs;
    for (const char* name : c.Absent) {
      EXPECT_EQ(libs.find(name), std::string::npos) << name << " in\n" << libs;
    }
  }
}

// The PNG program answers fit and detect exactly as the image program:
// what it reads itself (PNG), and what it hands over (another kind, a file
// that is no image or is missing, --overlay; also after an earlier PNG of
// the same command, whose rows are then not written twice).
TEST(ImageProgram, PngProgramAnswersAsTheImageProgram) {
  const ScratchDir dir;
  WriteFile(dir.Dir() / "not-an-image.png", "plain text\n");
  const std::string png = kFixtures + "/images/clean.png";
  const std::string whole = ReadFile(png);
  WriteFile(dir.Dir() / "cut.png", whole.substr(0, whole.size() - 30));
  const std::string grey16 = kFixtures + "/images/disk16.png";
  const std::string fits = kFixtures + "/images/disk.fits";
  const std::string jpeg = kFixtures + "/images/spots_jpeg75.jpg";
  const std::vector<std::vector<std::string>> cases = {
      {"fit", png},
      {"fit", grey16, png},
      {"detect", png, "--date", "2014-03-29", "--time", "10:30:00", "--summary"},
      {"detect", png},
      {"fit", fits},
      {"fit", jpeg},
      {"fit", png, fits},
      {"detect", png, jpeg, "--summary"},
      {"fit", "not-an-image.png"},
      {"fit", "cut.png"},
      {"fit", png, "no-such-file.png"},
      {"detect", png, "--overlay", "over.png"},
      {"detect", png, "--k", "zero"},
  };
  for (const auto& args : cases) {
    const ProgramRun own = RunIn(kPngProgram, args, dir.Dir(), "/bin");
    const bool overlay = fs::exists(dir.Dir() / "over.png");
    fs::remove(dir.Dir() / "over.png");
    const ProgramRun image = RunIn(kImageProgram, args, dir.Dir(), "/bin");
    std::string words;
    for (const std::string& a : args) words += a + ' ';
    EXPECT_EQ(own.Status, image.Status) << words;
    EXPECT_EQ(own.Out, image.Out) << words;
    EXPECT_EQ(own.Err, image.Err) << words;
    EXPECT_EQ(overlay, fs::exists(dir.Dir() / "over.png")) << words;
    fs::remove(dir.Dir() / "over.png");
  }
  // A damaged PNG: one line naming the file with libpng's reason, and no
  // line of libpng's own.
  const ProgramRun cut = RunIn(kCalc, {"fit", "cut.png"}, dir.Dir(), "/bin");
  EXPECT_EQ(cut.Status, 2);
  EXPECT_EQ(cut.Err.find('\n'), cut.Err.size() - 1) << cut.Err;
  EXPECT_NE(cut.Err.find("cut.png: damaged PNG file (libpng: "), std::string::npos) << cut.Err;
  // A PNG it reads itself: alone, without the image program beside it.
  const ScratchDir alone;
  fs::copy_file(kPngProgram, alone.Dir() / "vorla-calc-png");
  const std::vector<std::string> fit = {"fit", png};
  const ProgramRun own = RunIn(alone.Dir() / "vorla-calc-png", fit, dir.Dir(), "/bin");
  EXPECT_EQ(own.Status, 0) << own.Err;
  EXPECT_EQ(own.Out, RunIn(kImageProgram, fit, dir.Dir(), "/bin").Out);
}

}  // namespace
}  // namespace vorla::cli::test
