// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/image_commands.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "calc/display_text.h"
#include "cli/arguments.h"
#include "calc/calculator.h"
#include "platform/number_text.h"
#include "tables/csv.h"
#include "tables/measure_rows.h"
#include "cli/image_source.h"
#include "cli/regions_command.h"
#include "cli/streams.h"
#include "imaging/disk_finder.h"
#include "frame/image_frame.h"
#include "cli/image_options.h"
#include "imaging/header_geometry.h"
#include "imaging/pixel_to_sun.h"
#include "solar/disk_frame.h"
#include "ephemeris/calendar.h"

namespace vorla::cli {

using namespace calc;
using namespace tables;

namespace {

using imaging::Circle;
using imaging::HeaderGeometry;
using imaging::LoadedImage;
using imaging::Point2;

constexpr const char* kFitHeader =
    "file,width,height,centre_x,centre_y,radius,geometry,residual,date,time,north,east";

int FileError(std::ostream& err, std::string_view file, std::string_view reason) {
  err << "vorla-calc: " << file << ": " << reason << '\n';
  return 2;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
      !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::optional<Point2> ParsePoint(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = ParseNumber(text.substr(0, comma));
  const auto y = ParseNumber(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Point2{*x, *y};
}

int ReadJp2Bound(const Arguments& a, std::uint64_t& bound, std::ostream& err) {
  bound = 0;
  const std::string_view* v = FindOption(a, "--jp2-samples-per-byte");
  if (v == nullptr) return 0;
  std::uint64_t n = 0;
  const auto r = std::from_chars(v->data(), v->data() + v->size(), n);
  if (v->empty() || r.ec != std::errc() || r.ptr != v->data() + v->size() || n < 1 ||
      n > (std::uint64_t{1} << 32)) {
    return Usage(err, "--jp2-samples-per-byte must be a whole number from 1 to 4294967296: " +
                          std::string(*v));
  }
  bound = n;
  return 0;
}

int LoadSource(std::string_view file, const imaging::ImageIo& io, Source& s, std::ostream& err) {
  s.File = std::string(file);
  std::string reason;
  if (io.Load == nullptr) return FileError(err, file, "no image reader in this program");
  if (!io.Load(s.File, s.Loaded, reason)) return FileError(err, file, reason);
  if (s.Loaded.HasHeader()) {
    s.Header = imaging::GeometryOfHeader(s.Loaded.Header, s.Loaded.Image.Width,
                                         s.Loaded.Image.Height);
  }
  return 0;
}

int ResolveGeometry(const Arguments& a, const Source& s, bool allowCentre, Geometry& g,
                    std::ostream& out, std::ostream& err) {
  (void)out;
  std::vector<Point2> limb;
  for (const auto& [name, value] : a.Options) {
    if (name != "--limb") continue;
    const auto p = ParsePoint(value);
    if (!p) return Usage(err, "--limb must be X,Y in pixels: " + std::string(value));
    limb.push_back(*p);
  }
  const std::string_view* geometry = FindOption(a, "--geometry");
  if (geometry && *geometry != "fit" && *geometry != "header") {
    return Usage(err, "--geometry must be fit or header: " + std::string(*geometry));
  }
  const std::string_view* centre = allowCentre ? FindOption(a, "--centre") : nullptr;
  const std::string_view* radius = allowCentre ? FindOption(a, "--radius") : nullptr;
  const int ways = (centre || radius ? 1 : 0) + (limb.empty() ? 0 : 1) + (geometry ? 1 : 0);
  if (ways > 1) {
    return Usage(err, allowCentre ? "give only one of --geometry, --limb and --centre/--radius"
                                  : "give either --geometry or --limb");
  }
  if (centre || radius) {
    if (!centre || !radius) return Usage(err, "--centre and --radius go together");
    const auto c = ParsePoint(*centre);
    if (!c) return Usage(err, "--centre must be X,Y in pixels: " + std::string(*centre));
    const auto r = ParseNumber(*radius);
    if (!r || !(*r > 0)) return Usage(err, "--radius must be a number above 0: " + std::string(*radius));
    g.Disk = Circle{c->X, c->Y, *r};
    g.Kind = "given";
    return 0;
  }
  if (!limb.empty()) {
    if (limb.size() < 3) return Usage(err, "--limb needs at least three points");
    if (!imaging::FitCircleToPoints(limb, g.Disk, g.Residual)) {
      return Usage(err, "the --limb points lie on a line");
    }
    g.Kind = "points";
    g.HasResidual = true;
    g.LimbPoints = limb;
    return 0;
  }
  const bool wantHeader = geometry ? *geometry == "header" : s.Header.HasDisk;
  if (wantHeader) {
    if (!s.Header.HasDisk) {
      return FileError(err, s.File,
                       s.Loaded.HasHeader()
                           ? "the header does not give the disk (helioprojective axes with "
                             "CRPIX, CDELT and RSUN_OBS or RSUN_REF and DSUN_OBS)"
                           : s.Loaded.IsJpeg2000
                               ? "no FITS header in the JPEG 2000 file's XML, so no header "
                                 "geometry"
                               : "not a FITS file, so no header geometry");
    }
    g.Disk = s.Header.Disk;
    g.Kind = "header";
    return 0;
  }
  // A header whose disk cannot be the Sun's: said, and the disk found.
  if (const std::string note = frame::HeaderDiskNote(s.Header); !note.empty() && !geometry) {
    err << "vorla-calc: " << s.File << ": " << note << '\n';
  }
  imaging::DiskFinderWorkspace ws;
  imaging::DiskFit fit;
  if (const char* why = imaging::FindDisk(imaging::ViewOf(s.Loaded.Image), fit, ws)) {
    err << "vorla-calc: " << s.File << ": " << why << '\n';
    return 1;
  }
  g.Disk = fit.Disk;
  g.Kind = "fit";
  g.HasResidual = true;
  g.Residual = fit.Residual;
  g.LimbPoints.clear();
  for (std::size_t i = 0; i < ws.PointCount; ++i) {
    if (ws.Weights[i] > 0) g.LimbPoints.push_back(ws.Points[i]);
  }
  return 0;
}

int WriteOverlay(const Arguments& a, const imaging::ImageIo& io, imaging::OverlayRequest& request,
                 std::ostream& err) {
  const std::string_view* path = FindOption(a, "--overlay");
  if (path == nullptr) return 0;
  std::string reason;
  if (io.WriteOverlay == nullptr) return Usage(err, "no overlay writer in this program");
  if (!io.WriteOverlay(std::string(*path), request, reason)) {
    err << "vorla-calc: " << reason << '\n';
    return 2;
  }
  return 0;
}

int FitCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const std::string& directory, const imaging::ImageIo& io) {
  Arguments a;
  std::string message;
  if (!SplitArguments(args, {}, {"--geometry", "--limb", "--overlay", "--jp2-samples-per-byte"}, a,
                      message)) {
    return Usage(err, message);
  }
  if (a.Positional.size() != 1) return Usage(err, "fit needs one IMAGE");
  Source s;
  if (const int status = ReadJp2Bound(a, s.Loaded.Jp2SamplesPerByte, err)) return status;
  if (const int status = LoadSource(a.Positional[0], io, s, err)) return status;
  Geometry g;
  if (const int status = ResolveGeometry(a, s, false, g, out, err)) return status;

  // The header's instant and orientation, when it gives them.
  YearCache cache(directory);
  frame::ImageFrame f;
  Date date;
  Time time;
  const bool hasInstant = frame::HeaderInstant(s.Header, date, time);
  (void)frame::ResolveFrame(s.Header, frame::FrameChoice{}, cache, f);
  const InstantResult& instant = f.Sun;
  const bool hasNorth = f.North == frame::NorthFrom::kHeader;
  const DiskOrientation orientation = f.Orientation;

  imaging::OverlayRequest request;
  request.Image = &s.Loaded.Image;
  request.Disk = g.Disk;
  request.HasGrid = hasNorth;
  request.Orientation = orientation;
  request.Sun = instant.Sun;
  request.LimbPoints = g.LimbPoints;
  if (const int status = WriteOverlay(a, io, request, err)) return status;

  std::string row = std::string(kFitHeader) + '\n';
  AppendCsvField(row, s.File);
  row.push_back(',');
  AppendInt(row, s.Loaded.Image.Width);
  row.push_back(',');
  AppendInt(row, s.Loaded.Image.Height);
  for (const double v : {g.Disk.CentreX, g.Disk.CentreY, g.Disk.Radius}) {
    row.push_back(',');
    AppendDouble(row, v);
  }
  row.push_back(',');
  row += g.Kind;
  row.push_back(',');
  if (g.HasResidual) AppendDouble(row, g.Residual);
  row.push_back(',');
  if (hasInstant) row += DateText(date);
  row.push_back(',');
  if (hasInstant) row += TimeText(time);
  row.push_back(',');
  if (hasNorth) AppendDouble(row, orientation.NorthDeg);
  row.push_back(',');
  if (s.Header.HasAxes) row += EastText(s.Header.EastLeft);
  row.push_back('\n');
  out << row;
  return 0;
}

int MeasureCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::string& directory, const imaging::ImageIo& io) {
  Arguments a;
  std::string message;
  if (!SplitArguments(
          args, {},
          {"--at", "--date", "--time", "--north", "--east", "--geometry", "--limb", "--centre",
           "--radius", "--overlay", "--regions", "--tolerance", "--jp2-samples-per-byte"},
          a, message)) {
    return Usage(err, message);
  }
  if (a.Positional.size() != 1) return Usage(err, "measure needs one IMAGE");
  std::vector<Point2> points;
  for (const auto& [name, value] : a.Options) {
    if (name != "--at") continue;
    const auto p = ParsePoint(value);
    if (!p) return Usage(err, "--at must be X,Y in pixels: " + std::string(value));
    points.push_back(*p);
  }
  if (points.empty()) return Usage(err, "measure needs at least one --at X,Y");
  std::uint64_t jp2Bound = 0;
  if (const int status = ReadJp2Bound(a, jp2Bound, err)) return status;
  frame::FrameChoice choice;
  if (const int status = ReadFrameChoice(a, choice, err)) return status;
  double tolerance = regions::kDefaultMatchToleranceDeg;
  if (const std::string_view* t = FindOption(a, "--tolerance")) {
    const auto v = ParseNumber(*t);
    if (!v || !(*v > 0) || *v > 90) {
      return Usage(err, "--tolerance must be degrees above 0 up to 90: " + std::string(*t));
    }
    tolerance = *v;
  }
  std::optional<regions::SrsReport> summary;
  if (const std::string_view* srs = FindOption(a, "--regions")) {
    summary.emplace();
    if (!LoadRegionsOption(std::string(*srs), "measure", *summary, err)) return kExitUsage;
  }

  Source s;
  s.Loaded.Jp2SamplesPerByte = jp2Bound;
  if (const int status = LoadSource(a.Positional[0], io, s, err)) return status;
  Date headerDate;
  Time headerTime;
  const bool headerInstant = frame::HeaderInstant(s.Header, headerDate, headerTime);
  if (!choice.Day && !headerInstant) {
    return Usage(err, "no date: give --date YYYY-MM-DD (" + s.File + " does not give one)");
  }
  if (!choice.At && !headerInstant) {
    return Usage(err, "no time: give --time HH:MM:SS (" + s.File + " does not give one)");
  }
  Geometry g;
  if (const int status = ResolveGeometry(a, s, true, g, out, err)) return status;

  YearCache cache(directory);
  frame::ImageFrame f;
  if (const char* error = frame::ResolveFrame(s.Header, choice, cache, f)) {
    err << "vorla-calc: measure: " << error << '\n';
    return 1;
  }
  const Date* date = &f.Day;
  const Time* time = &f.At;
  const InstantResult& instant = f.Sun;
  const DiskOrientation orientation = f.Orientation;

  imaging::OverlayRequest request;
  request.Image = &s.Loaded.Image;
  request.Disk = g.Disk;
  request.HasGrid = true;
  request.Orientation = orientation;
  request.Sun = instant.Sun;
  request.LimbPoints = g.LimbPoints;
  request.Points = points;
  std::vector<regions::RegionAtInstant> regionsAt;
  if (summary) {
    const double jd =
        JulianDate(date->Year, date->Month, date->Day, time->Hour, time->Minute, time->Second);
    regions::RegionsAtInstant(*summary, jd, instant.Sun, orientation, regionsAt);
    err << SummaryDateWarning(*summary, jd, std::string(*FindOption(a, "--regions")), "measure");
    for (const regions::RegionAtInstant& r : regionsAt) {
      if (!r.Visible) continue;
      imaging::OverlayMark mark;
      imaging::PixelOfDiskPoint(r.Point, g.Disk, mark.At.X, mark.At.Y);
      mark.Text = std::to_string(r.Number);
      request.Marks.push_back(std::move(mark));
    }
  }
  if (const int status = WriteOverlay(a, io, request, err)) return status;

  MeasureContext context;
  context.File = s.File;
  context.Day = *date;
  context.At = *time;
  context.Disk = g.Disk;
  context.Orientation = orientation;
  context.Instant = instant;
  std::string text = kMeasureHeader;
  if (summary) text += ",noaa";  // the number of the nearest region
  text.push_back('\n');
  for (const Point2& p : points) {
    const imaging::PixelOnSun sun = MeasurePixel(context, p.X, p.Y);
    AppendMeasureRow(text, context, p.X, p.Y, sun);
    if (summary) {
      text.push_back(',');
      const std::int32_t number =
          sun.OnDisk ? regions::NearestRegionNumber(sun.Position.Latitude, sun.CentralMeridianDeg,
                                                    regionsAt, tolerance)
                     : 0;
      if (number > 0) AppendInt(text, number);
    }
    text.push_back('\n');
  }
  out << text;
  return 0;
}

}  // namespace vorla::cli
