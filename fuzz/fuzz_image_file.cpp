// SPDX-License-Identifier: GPL-3.0-or-later
// Every image file through the program's own reader (LoadImageFile): the
// direct PNG reader, QtGui's decoders for JPEG and the PNGs it leaves
// (interlaced ones), on any bytes in a file in memory. Invariants: a
// picture read is 2 x 2 pixels or more with values finite or no data; a
// refusal has a one-line reason and no control bytes. Pictures declaring
// more than 4 megapixels are passed over (this harness's memory, not the
// program's bound, which the tests check).
#include <sys/mman.h>
#include <unistd.h>

#include <QImageReader>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging_qt/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("image", MFD_CLOEXEC);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  {
    QImageReader probe(QString::fromStdString(path));
    probe.setDecideFormatFromContent(true);
    const QSize declared = probe.size();
    if (declared.isValid() &&
        static_cast<std::int64_t>(declared.width()) * declared.height() > 4'000'000) {
      close(fd);
      return 0;
    }
  }
  vorla::imaging::LoadedImage loaded;
  std::string reason;
  const bool read = vorla::imaging_qt::LoadImageFile(path, loaded, reason);
  close(fd);
  if (!read) {
    if (reason.empty()) std::abort();
    for (const char c : reason) {
      if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    return 0;
  }
  const auto& image = loaded.Image;
  if (image.Width < 2 || image.Height < 2) std::abort();
  for (const float v : image.Pixels) {
    if (!std::isnan(v) && !std::isfinite(v)) std::abort();
  }
  return 0;
}
