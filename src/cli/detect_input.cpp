// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/detect_input.h"

#include "cli/streams.h"
#include "imaging/header_geometry.h"

namespace vorla::cli {

int ReadDetectSettings(const Arguments& a, DetectSettings& q, std::ostream& err) {
  if (const std::string_view* d = FindOption(a, "--date")) {
    q.Day = calc::ParseDate(*d);
    if (!q.Day) return Usage(err, "--date must be YYYY-MM-DD from 1601 to 9999: " + std::string(*d));
  }
  if (const std::string_view* t = FindOption(a, "--time")) {
    q.At = calc::ParseTime(*t);
    if (!q.At) return Usage(err, "--time must be HH:MM:SS: " + std::string(*t));
  }
  if (q.Day.has_value() != q.At.has_value()) return Usage(err, "--date and --time go together");
  if (const std::string_view* n = FindOption(a, "--north")) {
    q.North = ParseNumber(*n);
    if (!q.North) return Usage(err, "--north must be a number of degrees: " + std::string(*n));
  }
  if (const std::string_view* e = FindOption(a, "--east")) {
    if (*e != "left" && *e != "right") {
      return Usage(err, "--east must be left or right: " + std::string(*e));
    }
    q.EastLeft = *e == "left";
  }
  if (const std::string_view* k = FindOption(a, "--k")) {
    const auto v = ParseNumber(*k);
    if (!v || !(*v > 0)) return Usage(err, "--k must be a number above 0: " + std::string(*k));
    q.Options.K = *v;
  }
  if (const std::string_view* m = FindOption(a, "--min-area")) {
    const auto v = ParseNumber(*m);
    if (!v || *v < 0) return Usage(err, "--min-area must be MSH, 0 or more: " + std::string(*m));
    q.Options.MinAreaMsh = *v;
  }
  if (const std::string_view* g = FindOption(a, "--group-distance")) {
    const auto v = ParseNumber(*g);
    if (!v || !(*v > 0) || *v > 90) {
      return Usage(err, "--group-distance must be degrees above 0 up to 90: " + std::string(*g));
    }
    q.Options.GroupDistanceDeg = *v;
  }
  return 0;
}

int PrepareDetection(const Source& s, const Geometry& g, const DetectSettings& q,
                     const std::string& directory, std::string_view command, ImageDetection& d,
                     std::ostream& err) {
  d.Day = q.Day;
  d.At = q.At;
  calc::Date headerDate;
  calc::Time headerTime;
  if (HeaderInstant(s.Header, headerDate, headerTime)) {
    if (!d.Day) d.Day = headerDate;
    if (!d.At) d.At = headerTime;
  }
  detection::DetectionInput& in = d.In;
  in.Image = imaging::ViewOf(s.Loaded.Image);
  in.Disk = g.Disk;
  in.Orientation.EastLeft = true;  // a photograph: north up, east left
  if (d.Day && d.At) {
    calc::YearCache cache(directory);
    if (const char* error = calc::ComputeInstant(cache, *d.Day, *d.At, d.Instant)) {
      err << "vorla-calc: " << command << ": " << s.File << ": " << error << '\n';
      return kExitFailed;
    }
    in.HaveInstant = true;
    in.Sun = d.Instant.Sun;
    if (s.Header.HasAxes) {
      in.Orientation.EastLeft = s.Header.EastLeft;
      in.Orientation.NorthDeg =
          imaging::CelestialNorthDeg(s.Header.SolarNorthDeg, s.Header.EastLeft, d.Instant.Sun.P);
    }
  }
  if (q.North) in.Orientation.NorthDeg = *q.North;
  if (q.EastLeft) in.Orientation.EastLeft = *q.EastLeft;
  return 0;
}

}  // namespace vorla::cli
