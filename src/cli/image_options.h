// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options every image command reads alike: the instant and the
// orientation of the image (--date, --time, --north, --east).

#include <ostream>

#include "cli/arguments.h"
#include "frame/image_frame.h"

namespace vorla::cli {

// The option names ReadFrameChoice reads, for SplitArguments.
inline constexpr const char* kFrameOptions[] = {"--date", "--time", "--north", "--east"};

// Reads --date YYYY-MM-DD, --time HH:MM:SS, --north DEG|solar and --east
// left|right into `choice`. A usage message and kExitUsage for a bad value;
// 0 otherwise.
int ReadFrameChoice(const Arguments& a, frame::FrameChoice& choice, std::ostream& err);

}  // namespace vorla::cli
