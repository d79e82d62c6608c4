// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overlay picture for checking a fit by eye.

#include <string>

#include "imaging/image_io.h"

namespace vorla::imaging {

// Writes the image in grey (stretched between its 0.5 % and 99.5 % levels,
// no data black) as PNG with the limb circle, the centre, the heliographic
// grid every 10 degrees (equator and central meridian marked) when the
// request has one, the limb points of the fit and the measured points.
// False with a one-line reason when the file cannot be written.
bool WriteOverlayPng(const std::string& path, const OverlayRequest& request, std::string& reason);

}  // namespace vorla::imaging
