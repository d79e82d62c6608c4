// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vorla-calc detect: the sunspots of images found, measured, grouped,
// counted and classed.

#include <ostream>
#include <span>
#include <string>

#include "imaging/image_io.h"

namespace vorla::cli {

// `detect IMAGE... [--date D --time T] [--north DEG] [--east left|right]
// [--geometry fit|header] [--centre X,Y --radius R] [--k K] [--min-area MSH]
// [--group-distance DEG] [--summary] [--overlay OUT.png]`. One row per
// feature (or, with --summary, per image) under one header; several images
// are worked on in parallel and written in their order. Returns the exit
// status: 0, 1 when no disk was found in an image, 2 for a bad command line
// or an image that cannot be read (the other images are still done).
int DetectCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                  const std::string& directory, const imaging::ImageIo& io);

}  // namespace vorla::cli
