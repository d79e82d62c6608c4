// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 and size of a source file, so that the log knows an image or
// list it has already stored. Window-free (nettle).

#include <cstdint>
#include <string>

namespace vorla::obslog {

struct FileDigest {
  std::string Sha256;  // 64 lower-case hex digits
  std::int64_t Size = 0;
};

// SHA-256 (FIPS 180-4) of a regular file's bytes, read in blocks. False with
// a one-line reason when it cannot be read or is not a regular file.
bool DigestFile(const std::string& path, FileDigest& out, std::string& reason);

// SHA-256 of bytes in memory.
std::string Sha256Hex(const void* data, std::size_t size);

}  // namespace vorla::obslog
