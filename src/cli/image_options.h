// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options every image command reads alike: the instant and the
// orientation of the image (--date, --time, --north, --east), and the
// distance within which a point takes a NOAA region's number
// (--tolerance). The disk's options (--geometry, --limb, --centre,
// --radius) are read by ResolveGeometry, --overlay by WriteOverlay and
// --jp2-samples-per-byte by ReadJp2Bound (image_source.h), --regions by
// ReadRegionsOption (regions_command.h).

#include <ostream>

#include "cli/arguments.h"
#include "frame/image_frame.h"

namespace vorla::cli {

// The option names ReadFrameChoice reads, for SplitArguments.
inline constexpr const char* kFrameOptions[] = {"--date", "--time", "--north", "--east"};

// Reads --date YYYY-MM-DD and --time HH:MM:SS into `choice`. A usage
// message and kExitUsage for a bad value; 0 otherwise.
int ReadInstantChoice(const Arguments& a, frame::FrameChoice& choice, std::ostream& err);

// Reads --date and --time (ReadInstantChoice), --north DEG|solar and
// --east left|right into `choice`. A usage message and kExitUsage for a bad
// value; 0 otherwise.
int ReadFrameChoice(const Arguments& a, frame::FrameChoice& choice, std::ostream& err);

// Reads --tolerance DEG, above 0 up to 90, into `deg` (left as it is
// without the option). A usage message and kExitUsage for a bad value.
int ReadTolerance(const Arguments& a, double& deg, std::ostream& err);

}  // namespace vorla::cli
