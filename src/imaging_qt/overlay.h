// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overlay picture for checking a fit by eye.

#include <string>

#include "imaging/image_io.h"

namespace vorla::imaging_qt {

// Writes the image in grey (stretched between its 0.5 % and 99.5 % levels,
// no data black) as PNG with the limb circle, the centre, the heliographic
// grid of grid/disk_grid.h when the request has one (lines every 10 degrees
// of latitude and of central-meridian distance, the equator and the central
// meridian marked), the limb points of the fit, the measured points and the
// numbered marks (NOAA regions).
// False with a one-line reason when the file cannot be written.
bool WriteOverlayPng(const std::string& path, const imaging::OverlayRequest& request,
                     std::string& reason);

}  // namespace vorla::imaging_qt
