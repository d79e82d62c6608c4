// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the image commands share: an image file with its header, the disk
// of the image from the command's options, and the overlay picture.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculator.h"
#include "cli/arguments.h"
#include "imaging/circle_fit.h"
#include "imaging/header_geometry.h"
#include "imaging/image_io.h"

namespace vorla::cli {

// "X,Y" in pixels.
std::optional<imaging::Point2> ParsePoint(std::string_view text);

// The image and what its header says.
struct Source {
  std::string File;
  imaging::LoadedImage Loaded;
  imaging::HeaderGeometry Header;
};

// --jp2-samples-per-byte N: the JPEG 2000 reader's bound of declared
// samples a byte of file, raised; `bound` 0 when not given. Exit status 2
// for a value that is not a whole number from 1 to 2^32.
int ReadJp2Bound(const Arguments& a, std::uint64_t& bound, std::ostream& err);

// Reads the image; a one-line message naming the file and exit status 2
// when it cannot.
int LoadSource(std::string_view file, const imaging::ImageIo& io, Source& s, std::ostream& err);

// The disk of the image: from --centre and --radius, the limb points of
// --limb, the header, or the finder.
struct Geometry {
  imaging::Circle Disk;
  const char* Kind = "fit";
  bool HasResidual = false;
  double Residual = 0;
  std::vector<imaging::Point2> LimbPoints;
};

int ResolveGeometry(const Arguments& a, const Source& s, bool allowCentre, Geometry& g,
                    std::ostream& out, std::ostream& err);

// Writes the overlay of --overlay, when given; exit status 2 when it cannot.
int WriteOverlay(const Arguments& a, const imaging::ImageIo& io, imaging::OverlayRequest& request,
                 std::ostream& err);

}  // namespace vorla::cli
