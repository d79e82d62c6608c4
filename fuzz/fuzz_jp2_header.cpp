// SPDX-License-Identifier: GPL-3.0-or-later
// The FITS cards of a JPEG 2000 file's XML box: the input is the file's
// bytes, walked box by box, the XML box parsed (expat), its cards then
// through the FITS header geometry on a 512 x 512 picture. Invariants: a
// refusal has a one-line reason and leaves no cards; a card has a keyword
// without blanks at the end of its value; a disk has a finite centre and
// a radius above 0; an instant is a real date and time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "imaging/header_geometry.h"
#include "imaging/jp2_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  vorla::imaging::FitsHeader header;
  std::string reason;
  if (!vorla::imaging::Jp2FitsHeader(file, header, reason)) {
    if (reason.empty() || reason.find('\n') != std::string::npos || !header.Cards.empty()) {
      std::abort();
    }
    return 0;
  }
  for (const auto& [key, value] : header.Cards) {
    if (key.empty()) std::abort();
    if (!value.empty() && (value.back() == ' ' || value.back() == '\n')) std::abort();
  }
  const vorla::imaging::HeaderGeometry g = vorla::imaging::GeometryOfHeader(header, 512, 512);
  if (g.HasDisk && !(std::isfinite(g.Disk.CentreX) && std::isfinite(g.Disk.CentreY) &&
                     g.Disk.Radius > 0 && std::isfinite(g.Disk.Radius))) {
    std::abort();
  }
  if (g.HasAxes && !std::isfinite(g.SolarNorthDeg)) std::abort();
  if (g.HasInstant) {
    const auto& t = g.Instant;
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > 31 || t.Hour < 0 || t.Hour > 23 ||
        t.Minute < 0 || t.Minute > 59 || t.Second < 0 || t.Second > 59) {
      std::abort();
    }
  }
  return 0;
}
