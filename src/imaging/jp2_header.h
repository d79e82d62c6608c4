// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The FITS header that solar archives keep in a JPEG 2000 file: the boxes
// of the JP2 file format and the FITS cards of its XML box. No image
// decoding here (see jp2_reader.h), so that this part can be tested and
// fuzzed alone.

#include <cstddef>
#include <string>
#include <string_view>

#include "imaging/fits_reader.h"

namespace vorla::imaging {

// The kind of JPEG 2000 data a file starts with.
enum class Jpeg2000Kind { kNone, kJp2, kCodestream };

// Whether `start` (the first bytes of a file) begins a JP2 / JPX file (the
// signature box) or a raw JPEG 2000 codestream (SOC and SIZ markers).
Jpeg2000Kind JpegKindOf(std::string_view start);

// Walks the top-level boxes of a JP2 / JPX file (ISO/IEC 15444-1, annex I:
// 4-byte length, 4-byte type, an 8-byte length when the first is 1, to the
// end of the file when it is 0) and reads the FITS cards of the first XML
// box that holds a <fits> element, as the solar archives write it:
// <meta><fits><date-obs>2023-01-31T03:39:23.200</date-obs><crpix1>256.5</crpix1>
// ...</fits></meta>. Each child element of <fits> is one card, its name in
// capitals the keyword and its text (entities resolved, blanks at either
// end removed) the value; HISTORY and COMMENT and elements with elements
// inside them are left out. No XML box, or none with <fits>: true with no
// cards. False with a one-line reason when a box runs past the end of the
// data or an XML box is not well-formed XML (the parser's message and
// line).
bool Jp2FitsHeader(std::string_view file, FitsHeader& header, std::string& reason);

// The bound of an XML box: the archives' boxes hold a FITS header of a
// few hundred cards, some tens of kilobytes. A larger box is refused
// before it is parsed.
inline constexpr std::size_t kXmlBoxByteLimit = 16 << 20;
// Expat's protection against entity expansion, set explicitly: an
// expansion may make at most this many bytes of output per byte of input,
// checked once the output passes the threshold. The archives' headers
// declare no entities at all.
inline constexpr float kXmlMaxAmplification = 20.0f;
inline constexpr unsigned long long kXmlAmplificationThreshold = 1 << 20;

// The FITS cards of one XML document as above (the contents of an XML box),
// parsed in one pass; a document above kXmlBoxByteLimit is refused.
bool FitsHeaderOfXml(std::string_view xml, FitsHeader& header, std::string& reason);

}  // namespace vorla::imaging
