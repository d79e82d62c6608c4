// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own drawing blank read back by its machine-readable marks:
// the QR code (the instant, the disk, the orientation and where the marks
// lie, drawings/sheet_code.h), the four registration marks at the page's
// corners, the map from the sheet to the image they give, and the sheet
// rectified through it, so that a photograph taken at an angle reads as a
// flat scan. A blank without code (another observatory's) gives "no code"
// and is read as before. Window-free; libzbar decodes the code.

#include <array>
#include <cstdint>
#include <vector>

#include "drawings/drawing_disk.h"
#include "drawings/homography.h"
#include "drawings/sheet_code.h"
#include "imaging/circle_fit.h"
#include "imaging/image_buffer.h"

namespace vorla::drawings {

enum class CodeStatus : std::uint8_t {
  kNone,     // no QR code on the image
  kRefused,  // a QR code that is not a valid code of the program's blank
  kRead,     // the blank's code, read and checked
};

struct SheetRegistration {
  CodeStatus Code = CodeStatus::kNone;
  SheetCode Payload;                               // when Code is kRead
  std::array<imaging::Point2, 4> CodeCornersPx{};  // the symbol's corners, as zbar gives them
  bool HasMarks = false;                           // the four marks found and the map made
  std::array<imaging::Point2, 4> MarksPx{};        // their centres, pixels
  Homography SheetToImage;                         // sheet mm -> image pixels
  double ReprojectionPx = 0;  // the code's corners through the map against zbar's, worst, px
};

// The sheet about the disk resampled onto a square grid of the sheet's
// millimetres: pixel (i, j) is the sheet's point (OriginXMm + i / PxPerMm,
// OriginYMm + j / PxPerMm).
struct RectifiedSheet {
  imaging::ImageBuffer Image;
  std::vector<unsigned char> Rgb;  // empty unless the source had colour
  double OriginXMm = 0, OriginYMm = 0, PxPerMm = 0;
  imaging::Circle Disk;  // the printed circle, pixels of Image
};

// Storage reused from call to call; one per thread.
struct SheetReaderWorkspace {
  std::vector<std::uint8_t> Grey;    // 8-bit copy for the decoder
  std::vector<float> Window;         // a mark's search window
  std::vector<float> Sorted;         // its levels, for the paper's and the ink's
  std::vector<std::int32_t> Labels;  // its components
  std::vector<std::int32_t> Stack;   // flood fill
};

// Looks for the blank's code and marks on `image`. Fills `out` as far as
// it gets: the code's status, and with a valid code the marks and the map.
// Returns nullptr when the code and the four marks are found, else a short
// reason ("no code on the sheet", "the code is not a blank's", "a
// registration mark is not found", ...).
const char* ReadSheetRegistration(const imaging::ImageView& image, SheetRegistration& out,
                                  SheetReaderWorkspace& workspace);

// The sheet about the disk (1.3 radii each way from its centre) rectified
// through `registration`'s map at about the image's own scale there, the
// colour too when `rgb` is given (3 bytes a pixel, rows of the image's
// width). False when the map cannot be used or memory runs out.
bool RectifySheet(const imaging::ImageView& image, const unsigned char* rgb,
                  const SheetRegistration& registration, RectifiedSheet& out);

// The disk of a rectified sheet: the printed circle of the code through
// the marks, or the circle finder's (FindDrawingDisk, a fraction of a pixel
// on the line itself) where it agrees with it within 1 % of the radius.
// The line's width is the finder's, or the blank's limb line at the
// sheet's scale.
void DiskOfRectifiedSheet(const RectifiedSheet& sheet, DrawingDiskWorkspace& workspace,
                          DrawingDisk& out);

}  // namespace vorla::drawings
