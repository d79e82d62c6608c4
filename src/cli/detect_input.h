// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands that detect spots on images share (detect, log add):
// their options, and the detection input of one image from its frame
// (instant and orientation, frame::ResolveFrame).

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "calc/calculator.h"
#include "cli/arguments.h"
#include "cli/image_source.h"
#include "detection/spot_detection.h"
#include "frame/image_frame.h"

namespace vorla::cli {

struct DetectSettings {
  frame::FrameChoice Frame;
  detection::DetectionOptions Options;
};

// Reads the frame's options (ReadFrameChoice), --k, --min-area and
// --group-distance; a usage message and kExitUsage for a bad value. The
// date and the time go together here.
int ReadDetectSettings(const Arguments& a, DetectSettings& settings, std::ostream& err);

struct ImageDetection {
  detection::DetectionInput In;  // HaveInstant false without an instant
  frame::ImageFrame Frame;
  bool HasInstant() const { return In.HaveInstant; }
};

// The detection input of the image `s` with the disk `g`. Without an
// instant the input has none; with one the program cannot compute:
// "vorla-calc: COMMAND: FILE: reason" and kExitFailed.
int PrepareDetection(const Source& s, const Geometry& g, const DetectSettings& settings,
                     const std::string& directory, std::string_view command, ImageDetection& d,
                     std::ostream& err);

// --drawing: the image is an observer's drawing, not a photograph. A
// drawing is read as the program's blanks show the Sun, projected: north
// up and east right, unless --east (or --north) says otherwise; --east
// left for one drawn as the sky shows it at the eyepiece.
bool IsDrawing(const Arguments& a);

// The spots of the image `s` (loaded with its colour for a drawing): with
// --drawing, the disk drawn on the sheet (drawings::FindDrawingDisk, or
// --centre and --radius) and the marks read as spots
// (drawings::DetectDrawingMarks); otherwise the disk of ResolveGeometry
// and detection::DetectSpots. A drawing on the program's own blank with
// its code and registration marks (drawings/sheet_reader.h) gives the
// instant and orientation the observer did not type (a typed --date,
// --time, --north or --east wins, and a note says so), and the sheet about
// the disk rectified through the marks replaces the image in `s` (the
// overlay shows the rectified sheet); the printed circle, refined by the
// circle finder, is the disk. Exit status and a one-line message as
// PrepareDetection, 1 when no disk is found; `r.Ok` false with its error
// when nothing can be detected on the disk; notes on `err`.
int DetectImage(Source& s, const Arguments& a, const DetectSettings& settings,
                const std::string& directory, std::string_view command, Geometry& g,
                ImageDetection& d, detection::DetectionResult& r, std::ostream& err);

}  // namespace vorla::cli
