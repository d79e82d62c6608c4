// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "vorlasettings.dat": the observer's lasting choices.
//
//   FlipSign
//   MirrorSign
//   "inch" or "mm"
//   diameter in that unit (%g, 6 significant digits)
//   "long" or "short"
//   six ShortLayout values
//   six LongLayout values

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/calc_state.h"

namespace vorla {

inline constexpr const char* kSettingsFileName = "vorlasettings.dat";

// How much of the settings file is read; the rest counts as beyond its end.
// The file the program writes has under 100 bytes.
inline constexpr std::size_t kSettingsByteLimit = 1 << 16;

struct SettingsValues {
  std::int32_t FlipSign = 0;
  std::int32_t MirrorSign = 0;
  char DiameterUnit = ' ';   // first letter of the unit word; blank: none usable
  double StoredDiameter = 0;
  char DateFormat = 0;       // first letter of the format word
  DateTimeLayout ShortLayout;
  DateTimeLayout LongLayout;
};

// Defaults for a missing file: both signs +1, no stored diameter (blank unit),
// long format, the two default layouts.
SettingsValues DefaultSettings();

// Reads the seventeen values as whitespace-separated words of `text`,
// starting from `initial`. Once a read fails (a word that is not wholly the
// number expected, an integer outside int32, a real number out of the
// double range or longer than kMaxNumberWordBytes, the end of the text) no
// later value is read and the fields keep what they held. Of the unit and
// format words only the first letter counts. Then the checks: a sign other
// than +-1 becomes +1; a diameter not above 1e-7 becomes 150 with a blank
// unit; a format letter other than 'l' and 's' becomes 'l' with both default
// layouts.
SettingsValues ParseSettings(std::string_view text, SettingsValues initial);

// The file's text. `inches` selects "inch" (the diameter is then given in
// inches by the caller) or "mm".
std::string FormatSettings(std::int32_t flipSign, std::int32_t mirrorSign, bool inches,
                           double diameter, char dateFormat, const DateTimeLayout& shortLayout,
                           const DateTimeLayout& longLayout);

// The file operations WriteFileAtomically uses; tests replace them to make
// each step fail, to see the order of the steps and to choose the
// temporary names.
struct FileOps {
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, int mode);
  virtual long Write(int fd, const void* data, unsigned long size);
  virtual int Chmod(int fd, unsigned mode);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int SyncFolder(const char* folder);
  // Unpredictable bits for a temporary name (from the kernel's generator).
  virtual std::uint64_t RandomNumber();
};

// Writes `contents` to a new temporary file beside `path`, flushes it to the
// disk and only then renames it over `path`. On any failure the temporary
// file is removed and `path` is left as it was. Returns true on success.
//
// The temporary file is "<path>.tmp.<process id>.<six random letters and
// digits>", created exclusively (O_EXCL, O_NOFOLLOW): a file or link that
// already has the name is never opened, another name is tried instead. The
// new file gets the permissions of the file it replaces (of a link's
// target); a new one 0644 less the umask. After the rename the folder is
// flushed too, where the file system allows it, so that the rename itself
// survives a crash.
//
// `path` always becomes a regular file in its own folder. A symbolic link
// there is replaced by the new file, its target left as it was: the file is
// not written through the link, so that a link someone else put in the
// folder cannot make the program overwrite a file elsewhere.
bool WriteFileAtomically(const std::string& path, std::string_view contents,
                         FileOps& ops);
bool WriteFileAtomically(const std::string& path, std::string_view contents);

// Removes the temporary files WriteFileAtomically left beside `path` when
// its process was killed while writing: in the folder of `path`, the
// entries named like its temporary files ("<name>.tmp.<process id>" as
// well, the name earlier versions used) that are regular files with one
// link, owned by this user, whose process has ended. Anything else is left
// alone, the files of running processes (this one included) too.
void RemoveStaleTemporaryFiles(const std::string& path);

}  // namespace vorla
