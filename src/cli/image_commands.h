// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vorla-calc fit and measure: the solar disk found in an image file, and
// pixels of the image on the Sun.

#include <ostream>
#include <span>
#include <string>

#include "imaging/image_io.h"

namespace vorla::cli {

// `fit IMAGE [--geometry fit|header] [--limb X,Y ...] [--overlay OUT.png]`
// with the words after the command. Returns the exit status.
int FitCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
               const std::string& directory, const imaging::ImageIo& io);

// `measure IMAGE --at X,Y [--at X,Y ...] [--date D --time T] [--north DEG]
// [--east left|right] [--geometry fit|header] [--limb X,Y ...]
// [--centre X,Y --radius R] [--overlay OUT.png]`. Returns the exit status.
int MeasureCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::string& directory, const imaging::ImageIo& io);

}  // namespace vorla::cli
