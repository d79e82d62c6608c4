// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `vorla-calc log add IMAGE`: the spots of an image found by the automatic
// detection (src/detection) as one observation of the log.

#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "imaging/image_io.h"
#include "obslog/records.h"

namespace vorla::cli {

// The observation of the image at `path`: its instant (--date and --time,
// else the FITS header), disk (--centre and --radius, --limb, --geometry
// header, else found), orientation (--north, --east, else the header's axes
// or a direct photograph), the detected features and groups (--k,
// --min-area, --group-distance as in `vorla-calc detect`) and counts, and
// the file's name (absolute), size and SHA-256. Returns 0, or the exit
// status with a one-line message on `err`: 2 for an image that cannot be
// read or has no instant, 1 when no disk or no detection is possible.
int ImageObservation(const std::string& path, const Arguments& a, const std::string& directory,
                     const imaging::ImageIo& io, obslog::ObservationRecord& o, std::ostream& err);

}  // namespace vorla::cli
