#include "app/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "ephemeris/text_file.h"

namespace vorla {

SettingsValues DefaultSettings() {
  SettingsValues s;
  s.FlipSign = 1;
  s.MirrorSign = 1;
  s.DiameterUnit = ' ';
  s.StoredDiameter = 150;
  s.DateFormat = 'l';
  s.ShortLayout = DefaultShortLayout;
  s.LongLayout = DefaultLongLayout;
  return s;
}

namespace {

// The words of the file in order. Each read stores its value only when it
// succeeded; after a failure every later read delivers nothing.
class SettingsWords {
 public:
  explicit SettingsWords(std::string_view text) : rest_(text) {}

  void Integer(std::int32_t& field) {
    std::int32_t value = 0;
    if (ok_ && (ok_ = ReadIntegerWord(NextWord(rest_), value))) field = value;
  }
  void Real(double& field) {
    double value = 0;
    if (ok_ && (ok_ = ReadRealWord(NextWord(rest_), value))) field = value;
  }
  void FirstLetter(char& field) {
    if (!ok_) return;
    const std::string_view word = NextWord(rest_);
    ok_ = !word.empty();
    if (ok_) field = word.front();
  }
  void Layout(DateTimeLayout& layout) {
    Integer(layout.DateLeft);
    Integer(layout.DateWidth);
    Integer(layout.TimeLeft);
    Integer(layout.TimeWidth);
    Integer(layout.UTLeft);
    Integer(layout.UTWidth);
  }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace

SettingsValues ParseSettings(std::string_view text, SettingsValues s) {
  SettingsWords words(text);
  words.Integer(s.FlipSign);
  words.Integer(s.MirrorSign);
  words.FirstLetter(s.DiameterUnit);
  words.Real(s.StoredDiameter);
  words.FirstLetter(s.DateFormat);
  words.Layout(s.ShortLayout);
  words.Layout(s.LongLayout);

  if (s.FlipSign != 1 && s.FlipSign != -1) s.FlipSign = 1;
  if (s.MirrorSign != 1 && s.MirrorSign != -1) s.MirrorSign = 1;
  if (!(s.StoredDiameter > 0.0000001)) {
    s.StoredDiameter = 150;
    s.DiameterUnit = ' ';
  }
  if (s.DateFormat != 'l' && s.DateFormat != 's') {
    s.DateFormat = 'l';
    s.ShortLayout = DefaultShortLayout;
    s.LongLayout = DefaultLongLayout;
  }
  return s;
}

std::string FormatSettings(std::int32_t flipSign, std::int32_t mirrorSign, bool inches,
                           double diameter, char dateFormat, const DateTimeLayout& shortLayout,
                           const DateTimeLayout& longLayout) {
  std::ostringstream out;  // the default stream format is %g with precision 6
  out << flipSign << '\n' << mirrorSign << '\n';
  out << (inches ? "inch" : "mm") << '\n' << diameter << '\n';
  out << (dateFormat == 'l' ? "long" : "short") << '\n';
  for (const DateTimeLayout* l : {&shortLayout, &longLayout}) {
    out << l->DateLeft << ' ' << l->DateWidth << ' ' << l->TimeLeft << ' ' << l->TimeWidth
        << ' ' << l->UTLeft << ' ' << l->UTWidth << '\n';
  }
  return out.str();
}

int FileOps::Open(const char* path, int flags, int mode) { return ::open(path, flags, mode); }
long FileOps::Write(int fd, const void* data, unsigned long size) {
  return ::write(fd, data, size);
}
int FileOps::Sync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileOps::Unlink(const char* path) { return ::unlink(path); }

bool WriteFileAtomically(const std::string& path, std::string_view contents, FileOps& ops) {
  const std::string temp = path + ".tmp." + std::to_string(::getpid());
  const int fd = ops.Open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < contents.size()) {
    const long n = ops.Write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  if (ok && ops.Sync(fd) != 0) ok = false;
  if (ops.Close(fd) != 0) ok = false;
  if (ok && ops.Rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ops.Unlink(temp.c_str());
  return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view contents) {
  FileOps ops;
  return WriteFileAtomically(path, contents, ops);
}

}  // namespace vorla
