// SPDX-License-Identifier: GPL-3.0-or-later
// The disk's geometry from FITS header cards, one "KEY=value" a line, on an
// image whose size comes from the first two bytes; and the circle through
// the numbers of the last line taken as limb points. Invariants: a disk has
// a finite centre and a radius above 0; an instant is a real date and time;
// the direction of north is finite; a fitted circle is finite with a
// residual of 0 or more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/circle_fit.h"
#include "imaging/header_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::int32_t width = 2 + data[0] * 16;
  const std::int32_t height = 2 + data[1] * 16;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  vorla::imaging::FitsHeader header;
  std::string_view last;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      header.Cards.emplace_back(std::string(line.substr(0, equals)),
                                std::string(line.substr(equals + 1)));
    }
    last = line;
    start = end + 1;
  }
  const vorla::imaging::HeaderGeometry g = vorla::imaging::GeometryOfHeader(header, width, height);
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

  // Limb points: the bytes of the last line, two by two.
  std::vector<vorla::imaging::Point2> points;
  for (std::size_t i = 0; i + 1 < last.size(); i += 2) {
    points.push_back({static_cast<double>(static_cast<unsigned char>(last[i])),
                      static_cast<double>(static_cast<unsigned char>(last[i + 1]))});
  }
  vorla::imaging::Circle c;
  double rms = -1;
  if (vorla::imaging::FitCircleToPoints(points, c, rms)) {
    if (!(std::isfinite(c.CentreX) && std::isfinite(c.CentreY) && c.Radius > 0 &&
          std::isfinite(rms) && rms >= 0)) {
      std::abort();
    }
  }
  return 0;
}
