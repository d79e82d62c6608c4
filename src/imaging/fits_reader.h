// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a FITS image (the astronomical Flexible Image Transport System)
// into an ImageBuffer, with the header cards kept for its geometry.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/image_buffer.h"

namespace vorla::imaging {

// The header cards of the image's HDU: keyword and value as written (a
// string value without its quotes and trailing blanks).
struct FitsHeader {
  std::vector<std::pair<std::string, std::string>> Cards;

  // The value of a keyword, or nullptr.
  const std::string* Find(std::string_view keyword) const;
  // A numeric value (FITS 'D' exponents accepted), or nothing.
  std::optional<double> Number(std::string_view keyword) const;
};

// True when `start` (the first bytes of a file) begins a FITS file, plain or
// gzip-compressed with a FITS name (the name is then looked at).
bool LooksLikeFits(std::string_view start, std::string_view fileName);

// Reads the first HDU holding a 2-D image (a primary array of NAXIS = 0 is
// passed over; axes beyond the second of length 1 count as 2-D) with
// cfitsio, which also opens tile-compressed images and gzip files. Integer
// pixels of 8, 16, 32 and 64 bits and float pixels of 32 and 64 bits are
// scaled by BSCALE and BZERO; the BLANK value and NaN become no data. The
// first FITS row is shown at the bottom, so it becomes the last row of the
// buffer. A colour picture as cameras write it (NAXIS3 = 3 planes R, G, B,
// or 4 with alpha) gives its luminance, Rec. 709 luma of the planes, and
// when `rgb` is given its colour in 8 bits (3 bytes a pixel, rows as in the
// buffer). False with the reason it could not read the file (a 3-D cube,
// no image, an image of one pixel, a cfitsio error).
bool ReadFits(const std::string& path, ImageBuffer& image, FitsHeader& header, std::string& reason,
              std::vector<unsigned char>* rgb = nullptr);

}  // namespace vorla::imaging
