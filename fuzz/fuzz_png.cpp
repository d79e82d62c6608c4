// SPDX-License-Identifier: GPL-3.0-or-later
// The direct PNG reader (libpng into the pixel buffer) on any bytes, read
// from a file in memory as from a file on disk. Invariants: a picture
// read is 2 x 2 pixels or more, within the program's bound, with every
// value no data or within the range of its bits, its colour (when kept)
// three bytes a pixel; a file not read leaves the buffer empty, and a
// damaged one says why in one line.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("png", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) std::abort();
  std::rewind(file);
  vorla::imaging::ImageBuffer image;
  std::vector<unsigned char> rgb;
  std::string damage;
  const bool read = vorla::imaging::ReadPngDirect(file, image, &rgb, &damage);
  std::fclose(file);
  if (!read) {
    if (!image.Pixels.empty() || image.Width != 0 || !rgb.empty()) std::abort();
    if (damage.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (image.Width < 2 || image.Height < 2 ||
      static_cast<std::int64_t>(image.Width) * image.Height > vorla::imaging::kMaxPixels) {
    std::abort();
  }
  const float top = image.SourceBits == 16 ? 65535.0f : 255.0f;
  for (const float v : image.Pixels) {
    if (!std::isnan(v) && !(v >= 0 && v <= top + 0.5f)) std::abort();
  }
  if (!rgb.empty() && rgb.size() != static_cast<std::size_t>(image.Width) * image.Height * 3) {
    std::abort();
  }
  return 0;
}
