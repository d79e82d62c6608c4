// SPDX-License-Identifier: GPL-3.0-or-later
// The disk-picture tool's command line: a usage message, options refused,
// and no folder made for either.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

namespace {

int RunTool(const QTemporaryDir& dir, const std::string& args, std::string& out) {
  const std::string outFile = dir.filePath(QStringLiteral("stdout.txt")).toStdString();
  const std::string command = "cd '" + dir.path().toStdString() +
                              "' && '" VORLA_RENDER_DISK_EXE "' " + args + " >'" + outFile +
                              "' 2>/dev/null";
  const int raw = std::system(command.c_str());
  QFile f(QString::fromStdString(outFile));
  out = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  f.remove();
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(RenderDiskTool, CommandLine) {
  const struct {
    const char* args;
    int status;
    bool usageOnStdout;
    const char* madeFolder;  // nullptr: the folder stays empty
  } cases[] = {
      {"--help", 0, true, nullptr},   {"-h", 0, true, nullptr},
      {"--bogus", 2, false, nullptr}, {"-x", 2, false, nullptr},
      {"one two", 2, false, nullptr}, {"pictures", 0, false, "pictures"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    std::string out;
    EXPECT_EQ(RunTool(dir, c.args, out), c.status) << c.args;
    EXPECT_EQ(out.rfind("Usage: vorla_render_disk", 0) == 0, c.usageOnStdout) << c.args;
    const QStringList entries = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (c.madeFolder == nullptr) {
      EXPECT_TRUE(entries.isEmpty()) << c.args << ": " << entries.join(u' ').toStdString();
    } else {
      EXPECT_EQ(entries, QStringList{QString::fromLatin1(c.madeFolder)}) << c.args;
      EXPECT_EQ(QDir(dir.filePath(QString::fromLatin1(c.madeFolder))).entryList(QDir::Files).size(),
                4)
          << c.args;
    }
  }
}

}  // namespace
