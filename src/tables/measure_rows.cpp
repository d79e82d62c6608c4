// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/measure_rows.h"

#include "calc/display_text.h"
#include "tables/csv.h"

namespace vorla::tables {

using calc::AppendDouble;
using calc::DateText;
using calc::SourceName;
using calc::TimeText;

const char* EastText(bool eastLeft) { return eastLeft ? "left" : "right"; }

imaging::PixelOnSun MeasurePixel(const MeasureContext& c, double x, double y) {
  return imaging::SunOfPixel(x, y, c.Disk, c.Orientation, c.Instant.Sun);
}

void AppendMeasureRow(std::string& text, const MeasureContext& c, double x, double y,
                      const imaging::PixelOnSun& sun) {
  AppendCsvField(text, c.File);
  text.push_back(',');
  text += DateText(c.Day);
  text.push_back(',');
  text += TimeText(c.At);
  for (const double v : {x, y, c.Disk.CentreX, c.Disk.CentreY, c.Disk.Radius,
                         c.Orientation.NorthDeg}) {
    text.push_back(',');
    AppendDouble(text, v);
  }
  text.push_back(',');
  text += EastText(c.Orientation.EastLeft);
  text.push_back(',');
  text += SourceName(c.Instant.Source);
  for (const double v : {c.Instant.Sun.B0, c.Instant.Sun.L0, c.Instant.Sun.P}) {
    text.push_back(',');
    AppendDouble(text, v);
  }
  for (const double v :
       {sun.Position.Latitude, sun.Position.Longitude, sun.CentralMeridianDeg, sun.Mu}) {
    text.push_back(',');
    if (sun.OnDisk) AppendDouble(text, v);
  }
  text.push_back(',');
  AppendCsvField(text, sun.OnDisk ? LatitudeText(sun.Position.Latitude) : kNoResultText);
  text.push_back(',');
  AppendCsvField(text, sun.OnDisk ? LongitudeText(sun.Position.Longitude) : kNoResultText);
}

}  // namespace vorla::tables
