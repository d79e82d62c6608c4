// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/detect_command.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/arguments.h"
#include "calc/calculator.h"
#include "tables/csv.h"
#include "cli/image_source.h"
#include "tables/measure_rows.h"
#include "tables/spot_rows.h"
#include "detection/spot_detection.h"
#include "imaging/header_geometry.h"

namespace vorla::cli {

using namespace calc;
using namespace tables;

namespace {

constexpr const char* kSummaryHeader =
    "file,date,time,groups,spots,wolf,k,north_groups,south_groups,north_spots,south_spots,"
    "classes";

// What the command line asks, the same for every image.
struct Request {
  std::optional<Date> Day;
  std::optional<Time> At;
  std::optional<double> North;
  std::optional<bool> EastLeft;
  detection::DetectionOptions Options;
  bool Summary = false;
};

// One image's rows, messages and exit status.
struct Outcome {
  std::string Rows;
  std::string Messages;
  int Status = 0;
};

void DetectOne(std::string_view file, const Arguments& a, const Request& q,
               const std::string& directory, const imaging::ImageIo& io, bool overlay,
               Outcome& o) {
  std::ostringstream err;
  std::ostringstream unused;
  Source s;
  if ((o.Status = LoadSource(file, io, s, err)) != 0) {
    o.Messages = err.str();
    return;
  }
  std::optional<Date> day = q.Day;
  std::optional<Time> at = q.At;
  Date headerDate;
  Time headerTime;
  if (HeaderInstant(s.Header, headerDate, headerTime)) {
    if (!day) day = headerDate;
    if (!at) at = headerTime;
  }
  Geometry g;
  if ((o.Status = ResolveGeometry(a, s, true, g, unused, err)) != 0) {
    o.Messages = err.str();
    return;
  }
  detection::DetectionInput in;
  in.Image = imaging::ViewOf(s.Loaded.Image);
  in.Disk = g.Disk;
  in.Orientation.EastLeft = true;  // a photograph: north up, east left
  InstantResult instant;
  if (day && at) {
    YearCache cache(directory);
    if (const char* error = ComputeInstant(cache, *day, *at, instant)) {
      o.Messages = "vorla-calc: detect: " + std::string(error) + '\n';
      o.Status = 1;
      return;
    }
    in.HaveInstant = true;
    in.Sun = instant.Sun;
    if (s.Header.HasAxes) {
      in.Orientation.EastLeft = s.Header.EastLeft;
      in.Orientation.NorthDeg =
          imaging::CelestialNorthDeg(s.Header.SolarNorthDeg, s.Header.EastLeft, instant.Sun.P);
    }
  } else {
    err << "vorla-calc: " << s.File
        << ": no date and time: positions left empty, groups by distance on the disk "
           "(give --date and --time)\n";
  }
  if (q.North) in.Orientation.NorthDeg = *q.North;
  if (q.EastLeft) in.Orientation.EastLeft = *q.EastLeft;

  const detection::DetectionResult r = detection::DetectSpots(in, q.Options);
  if (!r.Ok) {
    err << "vorla-calc: " << s.File << ": " << r.Error << '\n';
    o.Messages = err.str();
    o.Status = 1;
    return;
  }
  if (overlay) {
    imaging::OverlayRequest request;
    request.Image = &s.Loaded.Image;
    request.Disk = g.Disk;
    request.HasGrid = in.HaveInstant;
    request.Orientation = in.Orientation;
    request.Sun = instant.Sun;
    for (const auto& f : r.Features) {
      for (int inner = 0; inner < 2; ++inner) {
        imaging::OverlayRegion region;
        region.Inner = inner == 1;
        for (const auto& run : inner ? f.UmbraRuns : f.Runs) {
          region.Runs.push_back({run.Y, run.X0, run.X1});
        }
        if (!region.Runs.empty()) request.Regions.push_back(std::move(region));
      }
    }
    for (const auto& grp : r.Groups) {
      std::string label;
      AppendInt(label, grp.Number);
      label += ' ';
      label += grp.Class;
      request.Boxes.push_back({grp.MinX, grp.MinY, grp.MaxX, grp.MaxY, label});
    }
    if (const int status = WriteOverlay(a, io, request, err)) {
      o.Messages = err.str();
      o.Status = status;
      return;
    }
  }

  const std::string dateText = day && at ? DateText(*day) : std::string();
  const std::string timeText = day && at ? TimeText(*at) : std::string();
  std::string& row = o.Rows;
  auto lead = [&] {
    AppendCsvField(row, s.File);
    row.push_back(',');
    row += dateText;
    row.push_back(',');
    row += timeText;
  };
  if (q.Summary) {
    const auto& c = r.Counts;
    lead();
    for (const std::int64_t v : {std::int64_t{c.Groups}, std::int64_t{c.Spots}}) {
      row.push_back(',');
      AppendInt(row, v);
    }
    row.push_back(',');
    AppendDouble(row, c.Wolf);
    row.push_back(',');
    AppendDouble(row, c.K);
    for (const std::int32_t v : {c.NorthGroups, c.SouthGroups, c.NorthSpots, c.SouthSpots}) {
      row.push_back(',');
      if (c.Hemispheres) AppendInt(row, v);
    }
    row.push_back(',');
    std::string classes;
    for (const auto& grp : r.Groups) {
      if (!classes.empty()) classes.push_back(' ');
      classes += grp.Class;
    }
    row += classes;
    row.push_back('\n');
  } else {
    AppendSpotRows(row, r, s.File, dateText, timeText);
  }
  o.Messages = err.str();
}

}  // namespace

int DetectCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                  const std::string& directory, const imaging::ImageIo& io) {
  Arguments a;
  std::string message;
  if (!SplitArguments(args, {"--summary"},
                      {"--date", "--time", "--north", "--east", "--geometry", "--centre",
                       "--radius", "--k", "--min-area", "--group-distance", "--overlay"},
                      a, message)) {
    return Usage(err, message);
  }
  if (a.Positional.empty()) return Usage(err, "detect needs at least one IMAGE");
  Request q;
  if (const std::string_view* d = FindOption(a, "--date")) {
    q.Day = ParseDate(*d);
    if (!q.Day) return Usage(err, "--date must be YYYY-MM-DD from 1601 to 9999: " + std::string(*d));
  }
  if (const std::string_view* t = FindOption(a, "--time")) {
    q.At = ParseTime(*t);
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
  q.Summary = FindOption(a, "--summary") != nullptr;
  const bool overlay = FindOption(a, "--overlay") != nullptr;
  if (overlay && a.Positional.size() != 1) return Usage(err, "--overlay takes one IMAGE");

  // The images on as many threads as the machine has cores, each taking the
  // next image not yet taken; the rows are written in the images' order.
  const std::size_t n = a.Positional.size();
  std::vector<Outcome> outcomes(n);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) {
      DetectOne(a.Positional[i], a, q, directory, io, overlay, outcomes[i]);
    }
  };
  const std::size_t threads =
      std::min<std::size_t>(n, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  }
  std::string text = std::string(q.Summary ? kSummaryHeader : kSpotHeader) + '\n';
  int status = 0;
  for (const Outcome& o : outcomes) {
    text += o.Rows;
    err << o.Messages;
    status = std::max(status, o.Status);
  }
  out << text;
  return status;
}

}  // namespace vorla::cli
