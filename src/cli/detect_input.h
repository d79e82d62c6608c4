// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands that detect spots on images share (detect, log add):
// their options, and the detection input of one image from its instant
// (the options', else the header's) and orientation (the header's axes,
// else a photograph's north up and east left; --north and --east over
// both).

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "calc/calculator.h"
#include "cli/arguments.h"
#include "cli/image_source.h"
#include "detection/spot_detection.h"

namespace vorla::cli {

struct DetectSettings {
  std::optional<calc::Date> Day;
  std::optional<calc::Time> At;
  std::optional<double> North;
  std::optional<bool> EastLeft;
  detection::DetectionOptions Options;
};

// Reads --date, --time, --north, --east, --k, --min-area and
// --group-distance; a usage message and kExitUsage for a bad value.
int ReadDetectSettings(const Arguments& a, DetectSettings& q, std::ostream& err);

struct ImageDetection {
  detection::DetectionInput In;  // HaveInstant false without an instant
  std::optional<calc::Date> Day;
  std::optional<calc::Time> At;
  calc::InstantResult Instant;
};

// The detection input of the image `s` with the disk `g`. Without an
// instant the input has none; with one the program cannot compute:
// "vorla-calc: COMMAND: FILE: reason" and kExitFailed.
int PrepareDetection(const Source& s, const Geometry& g, const DetectSettings& q,
                     const std::string& directory, std::string_view command, ImageDetection& d,
                     std::ostream& err);

}  // namespace vorla::cli
