// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/detect_input.h"

#include <sstream>

#include "cli/image_options.h"
#include "cli/streams.h"
#include "drawings/drawing_disk.h"
#include "drawings/drawing_marks.h"
#include "platform/number_text.h"

namespace vorla::cli {

int ReadDetectSettings(const Arguments& a, DetectSettings& settings, std::ostream& err) {
  if (const int status = ReadFrameChoice(a, settings.Frame, err)) return status;
  if (IsDrawing(a) && !settings.Frame.EastLeft.has_value()) settings.Frame.EastLeft = false;
  if (settings.Frame.Day.has_value() != settings.Frame.At.has_value()) {
    return Usage(err, "--date and --time go together");
  }
  detection::DetectionOptions& options = settings.Options;
  if (const std::string_view* k = FindOption(a, "--k")) {
    const auto v = ParseNumber(*k, LeadingPlus::Taken);
    if (!v || !(*v > 0)) return Usage(err, "--k must be a number above 0: " + std::string(*k));
    options.K = *v;
  }
  if (const std::string_view* m = FindOption(a, "--min-area")) {
    const auto v = ParseNumber(*m, LeadingPlus::Taken);
    if (!v || *v < 0) return Usage(err, "--min-area must be MSH, 0 or more: " + std::string(*m));
    options.MinAreaMsh = *v;
  }
  if (const std::string_view* g = FindOption(a, "--group-distance")) {
    const auto v = ParseNumber(*g, LeadingPlus::Taken);
    if (!v || !(*v > 0) || *v > 90) {
      return Usage(err, "--group-distance must be degrees above 0 up to 90: " + std::string(*g));
    }
    options.GroupDistanceDeg = *v;
  }
  return 0;
}

int PrepareDetection(const Source& s, const Geometry& g, const DetectSettings& settings,
                     const std::string& directory, std::string_view command, ImageDetection& d,
                     std::ostream& err) {
  calc::YearCache cache(directory);
  if (const char* error = frame::ResolveFrame(s.Header, settings.Frame, cache, d.Frame)) {
    err << "vorla-calc: " << command << ": " << s.File << ": " << error << '\n';
    return kExitFailed;
  }
  detection::DetectionInput& in = d.In;
  in.Image = imaging::ViewOf(s.Loaded.Image);
  in.Disk = g.Disk;
  in.Orientation = d.Frame.Orientation;
  in.HaveInstant = d.Frame.Instant != frame::InstantFrom::kNone;
  if (in.HaveInstant) in.Sun = d.Frame.Sun.Sun;
  return 0;
}

bool IsDrawing(const Arguments& a) { return FindOption(a, "--drawing") != nullptr; }

int DetectImage(const Source& s, const Arguments& a, const DetectSettings& settings,
                const std::string& directory, std::string_view command, Geometry& g,
                ImageDetection& d, detection::DetectionResult& r, std::ostream& err) {
  const bool drawing = IsDrawing(a);
  if (drawing && (FindOption(a, "--geometry") != nullptr || FindOption(a, "--limb") != nullptr)) {
    return Usage(err, "a drawing's disk is its drawn circle, or --centre and --radius");
  }
  double lineWidth = 0;
  if (drawing && FindOption(a, "--centre") == nullptr && FindOption(a, "--radius") == nullptr) {
    drawings::DrawingDiskWorkspace ws;
    drawings::DrawingDisk disk;
    if (const char* why = drawings::FindDrawingDisk(imaging::ViewOf(s.Loaded.Image), disk, ws)) {
      err << "vorla-calc: " << s.File << ": " << why << '\n';
      return kExitFailed;
    }
    g.Disk = disk.Disk;
    g.Kind = "drawn";
    g.HasResidual = true;
    g.Residual = disk.Residual;
    lineWidth = disk.LineWidthPx;
  } else {
    std::ostringstream unused;
    if (const int status = ResolveGeometry(a, s, true, g, unused, err)) return status;
  }
  if (const int status = PrepareDetection(s, g, settings, directory, command, d, err)) {
    return status;
  }
  if (drawing) {
    drawings::DrawingInput input;
    input.Base = d.In;
    const auto& rgb = s.Loaded.Rgb;
    const std::size_t pixels = static_cast<std::size_t>(s.Loaded.Image.Width) *
                               static_cast<std::size_t>(s.Loaded.Image.Height);
    input.Rgb = rgb.size() == 3 * pixels ? rgb.data() : nullptr;
    input.LineWidthPx = lineWidth;
    r = drawings::DetectDrawingMarks(input, settings.Options);
  } else {
    r = detection::DetectSpots(d.In, settings.Options);
  }
  return 0;
}

}  // namespace vorla::cli
