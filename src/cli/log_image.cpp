// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/log_image.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "calc/calculator.h"
#include "cli/image_source.h"
#include "obslog/sources.h"
#include "tables/measure_rows.h"
#include "cli/streams.h"
#include "detection/spot_detection.h"
#include "obslog/file_hash.h"

namespace vorla::cli {

using namespace calc;
using namespace tables;
using namespace obslog;

int ImageObservation(const std::string& path, const Arguments& a, const std::string& directory,
                     const imaging::ImageIo& io, obslog::ObservationRecord& o,
                     std::ostream& err) {
  std::string reason;
  obslog::FileDigest digest;
  if (!obslog::DigestFile(path, digest, reason)) {
    err << "vorla-calc: log: cannot read " << path << ": " << reason << '\n';
    return kExitUsage;
  }
  Source s;
  if (const int status = LoadSource(path, io, s, err)) return status;

  // The instant: the options', else the header's.
  std::optional<Date> day;
  std::optional<Time> at;
  if (const auto* d = FindOption(a, "--date")) day = ParseDate(*d);
  if (const auto* t = FindOption(a, "--time")) at = ParseTime(*t);
  Date headerDate;
  Time headerTime;
  if (HeaderInstant(s.Header, headerDate, headerTime)) {
    if (!day) day = headerDate;
    if (!at) at = headerTime;
  }
  if (!day || !at) {
    err << "vorla-calc: log: " << path << ": no date and time: give --date and --time\n";
    return kExitUsage;
  }
  std::ostringstream unused;
  Geometry g;
  if (const int status = ResolveGeometry(a, s, true, g, unused, err)) return status;
  YearCache cache(directory);
  InstantResult instant;
  if (const char* error = ComputeInstant(cache, *day, *at, instant)) {
    err << "vorla-calc: log: " << path << ": " << error << '\n';
    return kExitFailed;
  }

  detection::DetectionInput in;
  in.Image = imaging::ViewOf(s.Loaded.Image);
  in.Disk = g.Disk;
  in.Orientation.EastLeft = true;  // a photograph: north up, east left
  in.HaveInstant = true;
  in.Sun = instant.Sun;
  if (s.Header.HasAxes) {
    in.Orientation.EastLeft = s.Header.EastLeft;
    in.Orientation.NorthDeg =
        imaging::CelestialNorthDeg(s.Header.SolarNorthDeg, s.Header.EastLeft, instant.Sun.P);
  }
  if (const auto* n = FindOption(a, "--north")) {
    const auto v = ParseNumber(*n);
    if (!v) return Usage(err, "--north must be a number of degrees: " + std::string(*n));
    in.Orientation.NorthDeg = *v;
  }
  if (const auto* e = FindOption(a, "--east")) {
    if (*e != "left" && *e != "right") {
      return Usage(err, "--east must be left or right: " + std::string(*e));
    }
    in.Orientation.EastLeft = *e == "left";
  }
  detection::DetectionOptions options;
  options.K = o.K;
  if (const auto* m = FindOption(a, "--min-area")) {
    const auto v = ParseNumber(*m);
    if (!v || *v < 0) return Usage(err, "--min-area must be MSH, 0 or more: " + std::string(*m));
    options.MinAreaMsh = *v;
  }
  if (const auto* gd = FindOption(a, "--group-distance")) {
    const auto v = ParseNumber(*gd);
    if (!v || !(*v > 0) || *v > 90) {
      return Usage(err, "--group-distance must be degrees above 0 up to 90: " + std::string(*gd));
    }
    options.GroupDistanceDeg = *v;
  }
  const detection::DetectionResult r = detection::DetectSpots(in, options);
  if (!r.Ok) {
    err << "vorla-calc: log: " << path << ": " << r.Error << '\n';
    return kExitFailed;
  }

  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  o.Date = DateText(*day);
  o.Time = TimeText(*at);
  o.Source = obslog::kSourceImage;
  o.SourceFile = ec ? path : absolute.lexically_normal().string();
  o.SourceSize = digest.Size;
  o.SourceSha256 = digest.Sha256;
  o.CentreX = g.Disk.CentreX;
  o.CentreY = g.Disk.CentreY;
  o.Radius = g.Disk.Radius;
  o.North = in.Orientation.NorthDeg;
  o.East = EastText(in.Orientation.EastLeft);
  ObservationOfDetection(r, o);
  return 0;
}

}  // namespace vorla::cli
