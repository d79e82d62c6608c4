// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>

#include "ephemeris/number_text.h"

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

// Each read stores its value only when it succeeded; after a failure the
// stream stays failed and every later read delivers nothing.
template <typename T>
void ReadValue(std::istream& in, T& field) {
  T value{};
  if (in >> value) field = value;
}

void ReadFirstLetter(std::istream& in, char& field) {
  std::string word;
  if (in >> word) field = word.front();
}

void ReadLayout(std::istream& in, DateTimeLayout& layout) {
  ReadValue(in, layout.DateLeft);
  ReadValue(in, layout.DateWidth);
  ReadValue(in, layout.TimeLeft);
  ReadValue(in, layout.TimeWidth);
  ReadValue(in, layout.UTLeft);
  ReadValue(in, layout.UTWidth);
}

}  // namespace

SettingsValues ParseSettings(std::istream& in, SettingsValues s) {
  // Numbers are read with a point, whatever locale the program runs in.
  in.imbue(std::locale::classic());
  ReadValue(in, s.FlipSign);
  ReadValue(in, s.MirrorSign);
  ReadFirstLetter(in, s.DiameterUnit);
  ReadValue(in, s.StoredDiameter);
  ReadFirstLetter(in, s.DateFormat);
  ReadLayout(in, s.ShortLayout);
  ReadLayout(in, s.LongLayout);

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
  // The diameter as the default stream format writes it (%g, six digits),
  // with a point whatever the user's locale.
  std::string out;
  const auto line = [&out](std::initializer_list<std::int32_t> values) {
    const char* separator = "";
    for (const std::int32_t v : values) {
      out += separator;
      out += std::to_string(v);
      separator = " ";
    }
    out += '\n';
  };
  line({flipSign});
  line({mirrorSign});
  out += inches ? "inch\n" : "mm\n";
  out += NumberToText(diameter, 6);
  out += '\n';
  out += dateFormat == 'l' ? "long\n" : "short\n";
  for (const DateTimeLayout* l : {&shortLayout, &longLayout}) {
    line({l->DateLeft, l->DateWidth, l->TimeLeft, l->TimeWidth, l->UTLeft, l->UTWidth});
  }
  return out;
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
