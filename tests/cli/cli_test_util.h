// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the command-line tests: running the commands in the process or
// as the real executable, reading their CSV, and scratch directories.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bounded_run.h"
#include "calc/calculator.h"
#include "cli/commands.h"
#include "imaging/image_buffer.h"
#include "tables/csv.h"
#include "test_dir.h"

namespace vorla::cli::test {

using namespace calc;
using namespace tables;

inline const std::string kFixtures = VORLA_TEST_FIXTURES "/cli";
// A year file vorladata2030.txt whose rows hold round solar parameters.
inline const std::string kYearFileDir = kFixtures + "/yearfile";

struct CliRun {
  int Status = -1;
  std::string Out, Err;
};

// vorla-calc in this process; year and settings files from `directory`.
inline CliRun RunInProcess(const std::vector<std::string>& args, const std::string& directory = {},
                           const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out, err;
  CliRun r;
  r.Status = RunCli(args, in, out, err, directory);
  r.Out = out.str();
  r.Err = err.str();
  return r;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline std::string Quote(const std::string& word) {
  std::string q = "'";
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A fresh empty directory, removed with its contents at the end of the test.
using ScratchDir = vorla::test::TempDir;

// The real executable, run in `workingDir` with standard input from `inputFile`
// (nothing when empty) and standard output to `outputFile` (captured in Out
// when empty). A run that has not ended after a minute is killed (status
// 137): only a hang takes that long. Outside the AddressSanitizer build,
// which reserves terabytes of address space up front, the program may take
// no more than 1 GiB of address space.
inline CliRun RunExecutable(const std::vector<std::string>& args, const std::string& workingDir,
                            const std::string& inputFile = {}, const std::string& outputFile = {}) {
  ScratchDir capture;
  // Built by appending: GCC 12's -Wrestrict misreads `" " + Quote(a)` at -O3.
  std::string command = "cd ";
  const auto word = [&command](const char* before, const std::string& w) {
    command.append(before);
    command.append(Quote(w));
  };
  word("", workingDir);
  command.append(" && ");
  if (!vorla::test::kAddressSanitizer) command.append("ulimit -v 1048576 && ");
  word("exec timeout -s KILL 60 ", VORLA_CALC_EXE);
  for (const auto& a : args) word(" ", a);
  word(" <", inputFile.empty() ? std::string("/dev/null") : inputFile);
  word(" >", outputFile.empty() ? (capture.Dir() / "out").string() : outputFile);
  word(" 2>", (capture.Dir() / "err").string());
  const int raw = std::system(command.c_str());
  CliRun r;
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (outputFile.empty()) r.Out = ReadFile(capture.Dir() / "out");
  r.Err = ReadFile(capture.Dir() / "err");
  return r;
}

// CSV text read back into named columns.
struct Csv {
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;

  std::size_t Column(const std::string& name) const {
    for (std::size_t i = 0; i < Header.size(); ++i) {
      if (Header[i] == name) return i;
    }
    return Header.size();
  }
  // The field of `name` in row `row`; "<no such column>" when absent.
  std::string At(std::size_t row, const std::string& name) const {
    const std::size_t c = Column(name);
    if (row >= Rows.size() || c >= Rows[row].size()) return "<no such column>";
    return Rows[row][c];
  }
  double Number(std::size_t row, const std::string& name) const { return std::stod(At(row, name)); }
};

inline Csv ParseCsv(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  Csv csv;
  std::vector<std::string> fields;
  if (reader.Next(fields)) csv.Header = fields;
  while (reader.Next(fields)) csv.Rows.push_back(fields);
  return csv;
}

#ifdef VORLA_SOURCE_DIR
// The shared data of real files: beside the project, or where
// VORLA_SHARED_DATA says (a worktree elsewhere).
inline std::filesystem::path SharedDataDir() {
  const char* shared = std::getenv("VORLA_SHARED_DATA");
  return shared != nullptr && *shared != 0
             ? std::filesystem::path(shared)
             : std::filesystem::path(VORLA_SOURCE_DIR) / "../shared/data";
}
#endif

// Writes an 8-bit binary PGM of the image, a picture Qt reads without
// plugins.
inline void WritePgm(const std::filesystem::path& path, const imaging::ImageBuffer& image) {
  std::ofstream f(path, std::ios::binary);
  f << "P5\n" << image.Width << ' ' << image.Height << "\n255\n";
  for (const float v : image.Pixels) f.put(static_cast<char>(static_cast<unsigned char>(v)));
}

}  // namespace vorla::cli::test
