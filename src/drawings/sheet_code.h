// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine-readable block of the program's drawing blank: the text the
// blank's QR code holds, written and read strictly. The text is plain
// ASCII, one version tag and fixed fields in a fixed order:
//
//   VORLA1;D=2014-03-29;T=10:30:00;DIAM=150;N=0;E=R;C=105,174.75;
//   M=7.5,7.5,202.5,7.5,7.5,289.5,202.5,289.5;Q=168.6,245.6,29.4
//
// (one line): the UT date and time, the disk's diameter in mm, where
// celestial north points (degrees counter-clockwise from up, or S for solar
// north up), the side of east (L or R), the disk's centre, the centres of
// the four registration marks (top left, top right, bottom left, bottom
// right) and the code's own top-left corner and side, all in mm from the
// page's top-left corner with y down. The reader needs nothing else of the
// page. Window-free; no Qt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorla::drawings {

// The longest text a code may hold (the blank's fixed symbol holds more);
// anything longer is not the program's.
inline constexpr std::size_t kSheetCodeMaxChars = 150;
// Lengths on the sheet are at most this many mm (a page up to A3).
inline constexpr double kSheetCodeMaxMm = 500.0;

// The blank's symbol: QR code version 8 (49 x 49 modules, ISO/IEC 18004)
// at error correction level M, which holds 152 bytes, of 0.6 mm modules.
inline constexpr int kSheetCodeVersion = 8;
inline constexpr int kSheetCodeModules = 17 + 4 * kSheetCodeVersion;
inline constexpr double kSheetCodeModuleMm = 0.6;
inline constexpr double kSheetCodeSideMm = kSheetCodeModules * kSheetCodeModuleMm;
// The white border a QR code needs about it: four modules.
inline constexpr double kSheetCodeQuietMm = 4 * kSheetCodeModuleMm;
// Registration marks: filled black squares of this side, their centres
// this far from the paper's edges.
inline constexpr double kRegistrationMarkMm = 5.0;
inline constexpr double kRegistrationInsetMm = 7.0;

struct SheetPointMm {
  double X = 0, Y = 0;  // mm from the page's top-left corner, y down
};

struct SheetCode {
  std::int32_t Year = 2000, Month = 1, Day = 1;   // UT
  std::int32_t Hour = 0, Minute = 0, Second = 0;  // UT
  double DiskMm = 0;                              // the disk's diameter
  bool SolarNorthUp = false;                      // N=S
  double NorthDeg = 0;                            // celestial north, when not SolarNorthUp
  bool EastLeft = false;
  SheetPointMm Centre;                  // the disk's centre
  std::array<SheetPointMm, 4> Marks{};  // top left, top right, bottom left, bottom right
  SheetPointMm CodeCorner;              // the symbol's top-left corner
  double CodeSideMm = 0;                // the symbol's side (quiet zone not counted)
};

// The code's text; lengths to 0.01 mm, written the same under every locale.
std::string FormatSheetCode(const SheetCode& code);

// Reads a code's text strictly: the version tag, every field in its order,
// nothing else; digits as the blank writes them (no sign but north's, no
// exponent, at most two decimals); the date a real one from 1601 to 9999,
// the time within the day, lengths above 0 and below kSheetCodeMaxMm,
// north from -360 to 360, the marks the corners of a convex quadrilateral
// in their order with the disk inside it. False with `out` untouched for
// anything else, however long or broken the text.
bool ParseSheetCode(std::string_view text, SheetCode& out);

}  // namespace vorla::drawings
