// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG files straight into the image buffer with libpng: each row decoded and
// turned into floats in one pass, with no whole-image copy in between.

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/image_buffer.h"

namespace vorla::imaging {

// Reads the PNG file open in `file` (at its start) into `image`, with the
// values the QtGui reader gives: grey keeps its 8 or 16 bits; colour becomes
// luma (ITU-R BT.709 weights on the stored values, a colour image whose
// pixels are all grey keeps the grey values); palette and grey of 1-4 bits
// are expanded (grey scaled to 0-255); a fully transparent pixel is no data.
// With `rgb`, a colour picture's colour in 8 bits a channel as well (rows as
// in `image`; 16-bit samples rounded as QtGui does), left empty when every
// pixel is grey or the file has no colour (16-bit colour with alpha is then
// left to the general reader, which shows it premultiplied).
// False, with `image` unchanged or emptied, for a file it leaves to the
// caller's general reader: not a PNG, interlaced, with an EXIF block (whose
// orientation the general reader applies), under 2 x 2 or over kMaxPixels
// pixels, or memory ran out. A damaged PNG, or one declaring more pixels
// than its file's bytes can hold once inflated (deflate's ratio of 1032 to
// 1 at most), is false with `damage` (when given) set to a one-line reason
// without the file's name, libpng's message in it: such a file is not for
// another reader either. libpng itself prints nothing.
bool ReadPngDirect(std::FILE* file, ImageBuffer& image, std::vector<unsigned char>* rgb = nullptr,
                   std::string* damage = nullptr);

}  // namespace vorla::imaging
