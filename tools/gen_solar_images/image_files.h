// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a rendered synthetic image to a file: PNG and JPEG through Qt's
// QImage, FITS through cfitsio (the first row of the FITS array is the
// bottom row of the picture, as astronomical viewers show it).

#include <string>

#include "scenes.h"
#include "solar_synth.h"

namespace vorla::synth {

// Writes `planes` (values 0..1) as `plan.format` to `path`. Returns an empty
// string, or the reason it could not.
std::string WriteImage(const Planes& planes, const ImageSpec& plan, const std::string& path);

}  // namespace vorla::synth
