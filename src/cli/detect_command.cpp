// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/detect_command.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/arguments.h"
#include "calc/calculator.h"
#include "platform/number_text.h"
#include "tables/csv.h"
#include "cli/detect_input.h"
#include "cli/image_source.h"
#include "tables/measure_rows.h"
#include "tables/spot_rows.h"
#include "cli/regions_command.h"
#include "cli/streams.h"
#include "detection/spot_detection.h"
#include "ephemeris/calendar.h"
#include "regions/rotation.h"
#include "imaging/header_geometry.h"
#include "imaging/pixel_to_sun.h"

namespace vorla::cli {

using namespace calc;
using namespace tables;

namespace {

constexpr const char* kSummaryHeader =
    "file,date,time,groups,spots,wolf,k,north_groups,south_groups,north_spots,south_spots,"
    "classes";

// What the command line asks, the same for every image.
struct Request {
  DetectSettings Settings;
  bool Summary = false;
  // --regions: the summary whose regions name the groups (column noaa).
  const regions::SrsReport* Regions = nullptr;
  std::string RegionsPath;
  double ToleranceDeg = regions::kDefaultMatchToleranceDeg;
};

// One image's rows, messages and exit status.
struct Outcome {
  std::string Rows;
  std::string Messages;
  std::string RegionsWarning;  // the summary is another day's (written once)
  int Status = 0;
};

void DetectOne(std::string_view file, const Arguments& a, const Request& q,
               const std::string& directory, const imaging::ImageIo& io, bool overlay,
               Outcome& o) {
  std::ostringstream err;
  Source s;
  s.Loaded.WantColour = IsDrawing(a);  // coloured marks on a drawing are no spots
  // Checked by DetectCommand before any file is read.
  if ((o.Status = ReadJp2Bound(a, s.Loaded.Jp2SamplesPerByte, err)) != 0 ||
      (o.Status = LoadSource(file, io, s, err)) != 0) {
    o.Messages = err.str();
    return;
  }
  Geometry g;
  ImageDetection d;
  detection::DetectionResult r;
  if ((o.Status = DetectImage(s, a, q.Settings, directory, "detect", g, d, r, err)) != 0) {
    o.Messages = err.str();
    return;
  }
  const detection::DetectionInput& in = d.In;
  const Date& day = d.Frame.Day;
  const Time& at = d.Frame.At;
  const InstantResult& instant = d.Frame.Sun;
  if (!in.HaveInstant) {
    err << "vorla-calc: " << s.File
        << ": no date and time: positions left empty, groups by distance on the disk "
           "(give --date and --time)\n";
  }

  if (!r.Ok) {
    err << "vorla-calc: " << s.File << ": " << r.Error << '\n';
    o.Messages = err.str();
    o.Status = 1;
    return;
  }
  // Dark regions that cannot be spots: on standard error, one line each.
  for (const detection::RejectedFeature& no : r.Rejected) {
    std::string line = "vorla-calc: " + s.File + ": not counted: a dark region at (";
    AppendInt(line, std::lround(no.Feature.XPx));
    line += ", ";
    AppendInt(line, std::lround(no.Feature.YPx));
    line += ") px, ";
    AppendInt(line, std::lround(no.Feature.AreaMsh));
    line += " MSH: ";
    line += no.Reason;
    err << line << '\n';
  }
  // The groups named by the nearest NOAA region at the image's instant.
  std::vector<regions::RegionAtInstant> regionsAt;
  if (r.Ok && q.Regions != nullptr && in.HaveInstant) {
    const double jd = JulianDate(day.Year, day.Month, day.Day, at.Hour, at.Minute, at.Second);
    regions::RegionsAtInstant(*q.Regions, jd, instant.Sun, in.Orientation, regionsAt);
    o.RegionsWarning = SummaryDateWarning(*q.Regions, jd, q.RegionsPath, "detect");
    for (auto& grp : r.Groups) {
      if (grp.Latitude == kNoResult || grp.Cmd == kNoResult) continue;
      grp.Noaa = regions::NearestRegionNumber(grp.Latitude, grp.Cmd, regionsAt, q.ToleranceDeg);
    }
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
    for (const detection::RejectedFeature& no : r.Rejected) {
      imaging::OverlayMark mark;
      mark.At.X = no.Feature.XPx;
      mark.At.Y = no.Feature.YPx;
      mark.Text = "not counted";
      request.Marks.push_back(std::move(mark));
    }
    for (const regions::RegionAtInstant& region : regionsAt) {
      if (!region.Visible) continue;
      imaging::OverlayMark mark;
      imaging::PixelOfDiskPoint(region.Point, g.Disk, mark.At.X, mark.At.Y);
      mark.Text = std::to_string(region.Number);
      request.Marks.push_back(std::move(mark));
    }
    if (const int status = WriteOverlay(a, io, request, err)) {
      o.Messages = err.str();
      o.Status = status;
      return;
    }
  }

  const std::string dateText = in.HaveInstant ? DateText(day) : std::string();
  const std::string timeText = in.HaveInstant ? TimeText(at) : std::string();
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
    if (q.Regions != nullptr) {
      // The groups' NOAA numbers in the order of their classes, "-" for none.
      row.push_back(',');
      for (std::size_t i = 0; i < r.Groups.size(); ++i) {
        if (i > 0) row.push_back(' ');
        if (r.Groups[i].Noaa > 0) {
          AppendInt(row, r.Groups[i].Noaa);
        } else {
          row.push_back('-');
        }
      }
    }
    row.push_back('\n');
  } else {
    AppendSpotRows(row, r, s.File, dateText, timeText, q.Regions != nullptr);
  }
  o.Messages = err.str();
}

}  // namespace

int DetectCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                  const std::string& directory, const imaging::ImageIo& io) {
  Arguments a;
  std::string message;
  if (!SplitArguments(args, {"--summary", "--drawing"},
                      {"--date", "--time", "--north", "--east", "--geometry", "--centre",
                       "--radius", "--k", "--min-area", "--group-distance", "--overlay",
                       "--regions", "--tolerance", "--jp2-samples-per-byte"},
                      a, message)) {
    return Usage(err, message);
  }
  if (a.Positional.empty()) return Usage(err, "detect needs at least one IMAGE");
  std::uint64_t jp2Bound = 0;
  if (const int status = ReadJp2Bound(a, jp2Bound, err)) return status;
  Request q;
  if (const int status = ReadDetectSettings(a, q.Settings, err)) return status;
  q.Summary = FindOption(a, "--summary") != nullptr;
  if (const std::string_view* t = FindOption(a, "--tolerance")) {
    const auto v = ParseNumber(*t);
    if (!v || !(*v > 0) || *v > 90) {
      return Usage(err, "--tolerance must be degrees above 0 up to 90: " + std::string(*t));
    }
    q.ToleranceDeg = *v;
  }
  std::optional<regions::SrsReport> summary;
  if (const std::string_view* srs = FindOption(a, "--regions")) {
    summary.emplace();
    if (!LoadRegionsOption(std::string(*srs), "detect", *summary, err)) return kExitUsage;
    q.Regions = &*summary;
    q.RegionsPath = std::string(*srs);
  }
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
  std::string text = q.Summary ? kSummaryHeader : kSpotHeader;
  if (q.Regions != nullptr) text += ",noaa";  // the number of the group's NOAA region
  text.push_back('\n');
  int status = 0;
  bool warned = false;
  for (const Outcome& o : outcomes) {
    text += o.Rows;
    err << o.Messages;
    status = std::max(status, o.Status);
    if (!warned && !o.RegionsWarning.empty()) {
      err << o.RegionsWarning;  // once, for the first image it concerns
      warned = true;
    }
  }
  out << text;
  return status;
}

}  // namespace vorla::cli
