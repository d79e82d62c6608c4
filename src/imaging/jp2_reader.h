// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a JPEG 2000 image (.jp2, .jpx, or a raw .j2k codestream) with
// OpenJPEG into an ImageBuffer, with the FITS cards of its XML box.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/fits_reader.h"
#include "imaging/image_buffer.h"

namespace vorla::imaging {

// The picture's colour, kept beside the luminance for showing it: 8 bits
// per channel, RGB, rows as in the buffer. Empty for grey pictures.
struct Jpeg2000Colour {
  std::vector<unsigned char> Rgb;
};

// The bound of a JPEG 2000 file's declared size against its bytes. The
// archives' pictures keep a byte for at most a few tens of samples (a
// 4096 x 4096 browse image in 1 MB: 16); a file declaring more than 256
// samples a byte (10900 x 10900 in 80 KB) would take gigabytes to decode
// into nothing real. Pictures that decode into less than 64 MiB are read
// whatever their compression.
inline constexpr std::uint64_t kJp2MaxSamplesPerByte = 256;
inline constexpr std::uint64_t kJp2FreeDecodeBytes = 64 << 20;

// Reads the file with OpenJPEG (ISO/IEC 15444-1), 1 to 16 bits per
// component, grey (one component, a second taken as alpha) or colour
// (three, a fourth as alpha; sRGB as stored, sYCC by its luma component),
// components subsampled or not. Grey values are kept; colour becomes
// luma with ITU-R BT.709 weights on the stored values; fully transparent
// pixels are no data. The picture's top row is the first row of the
// buffer, as it is shown (the solar archives store it so that it shows
// north up; their FITS cards count rows from the bottom, as FITS does,
// which is the convention GeometryOfHeader expects of a picture as shown).
// The header's cards come from the XML box (Jp2FitsHeader). Errors are
// strict: a truncated codestream is an error, not a partial picture.
// A file past the bound above (`maxSamplesPerByte` samples a byte, for a
// user who raises it) is refused from its header, before decoding. False
// with a one-line reason.
bool ReadJpeg2000(const std::string& path, ImageBuffer& image, FitsHeader& header,
                  Jpeg2000Colour* colour, std::string& reason,
                  std::uint64_t maxSamplesPerByte = kJp2MaxSamplesPerByte);

}  // namespace vorla::imaging
