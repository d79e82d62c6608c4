// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Things put where a program expects a small regular file: a FIFO (a read
// would wait for ever), a link to /dev/zero (endless), a sparse file of
// 1 GiB, a folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace vorla::test {

enum class Hostile { Fifo, LinkToDevZero, SparseGigabyte, Directory };

inline constexpr Hostile kAllHostile[] = {Hostile::Fifo, Hostile::LinkToDevZero,
                                          Hostile::SparseGigabyte, Hostile::Directory};

inline const char* Name(Hostile h) {
  switch (h) {
    case Hostile::Fifo:
      return "FIFO";
    case Hostile::LinkToDevZero:
      return "link to /dev/zero";
    case Hostile::SparseGigabyte:
      return "1 GiB sparse file";
    case Hostile::Directory:
      return "directory";
  }
  return "";
}

// Puts the hostile thing at `path`.
inline void Plant(Hostile h, const std::string& path) {
  switch (h) {
    case Hostile::Fifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Hostile::LinkToDevZero:
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
      break;
    case Hostile::SparseGigabyte: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, 1ll << 30), 0);
      ::close(fd);
      break;
    }
    case Hostile::Directory:
      ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
      break;
  }
}

}  // namespace vorla::test
