// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fuzzing inputs that bring their own files. An input is one or more parts
// divided by lines that hold only "%%": the last part is what the harness
// runs (a CSV sheet, a session script), the parts before it are the files
// the run finds in its folder (a year file, the settings file). The files
// go to a folder of this process, on /dev/shm when there is one, so that
// writing them and the settings file's flushes cost no disk.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorla::fuzz {

// Up to `count` parts of `data`: the first count - 1 separator lines divide
// it, what follows the last of them is the last part. Each part before a
// separator keeps its own last line end.
inline std::vector<std::string_view> SplitParts(std::string_view data, std::size_t count) {
  constexpr std::string_view kSeparator = "%%\n";
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (parts.size() + 1 < count) {
    std::size_t at = data.find(kSeparator, start);
    while (at != std::string_view::npos && at > 0 && data[at - 1] != '\n') {
      at = data.find(kSeparator, at + 1);
    }
    if (at == std::string_view::npos) break;
    parts.push_back(data.substr(start, at - start));
    start = at + kSeparator.size();
  }
  parts.push_back(data.substr(start));
  return parts;
}

// A fresh folder of this process for the run's files, removed at exit.
inline const std::string& WorkDir(const char* harness) {
  // Never destroyed, so that it is still there when the folder is removed.
  static const std::string* const dir = [harness] {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
      base = std::filesystem::temp_directory_path();
    }
    const auto path =
        base / ("vorla-fuzz-" + std::string(harness) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path);
    return new std::string(path.string());
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      std::filesystem::remove_all(*dir, ignored);
                                    }) == 0;
  (void)removedAtExit;
  return *dir;
}

// Puts `text` into the file at `path`, or removes the file when there is no text.
inline void PutFile(const std::string& path, std::optional<std::string_view> text) {
  if (!text) {
    ::unlink(path.c_str());
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  std::string_view rest = *text;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n <= 0) std::abort();
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

}  // namespace vorla::fuzz
