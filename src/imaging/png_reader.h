// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG files straight into the image buffer with libpng: each row decoded and
// turned into floats in one pass, with no whole-image copy in between.

#include <cstdio>

#include "imaging/image_buffer.h"

namespace vorla::imaging {

// Reads the PNG file open in `file` (at its start) into `image`, with the
// values the QtGui reader gives: grey keeps its 8 or 16 bits; colour becomes
// luma (ITU-R BT.709 weights on the stored values, a colour image whose
// pixels are all grey keeps the grey values); palette and grey of 1-4 bits
// are expanded (grey scaled to 0-255); a fully transparent pixel is no data.
// False, with `image` unchanged or emptied, for a file it leaves to the
// caller's general reader: not a PNG, damaged, interlaced, with an EXIF
// block (whose orientation the general reader applies), under 2 x 2 or
// over kMaxPixels pixels, or memory ran out.
bool ReadPngDirect(std::FILE* file, ImageBuffer& image);

}  // namespace vorla::imaging
