// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing blank's code text as a QR code on any picture may carry it:
// whatever is accepted is short plain ASCII, and writes back to a text that
// reads to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drawings/sheet_code.h"

namespace {

bool Same(const vorla::drawings::SheetCode& a, const vorla::drawings::SheetCode& b) {
  if (a.Year != b.Year || a.Month != b.Month || a.Day != b.Day || a.Hour != b.Hour ||
      a.Minute != b.Minute || a.Second != b.Second || a.SolarNorthUp != b.SolarNorthUp ||
      a.EastLeft != b.EastLeft || a.DiskMm != b.DiskMm || a.NorthDeg != b.NorthDeg ||
      a.Centre.X != b.Centre.X || a.Centre.Y != b.Centre.Y || a.CodeSideMm != b.CodeSideMm ||
      a.CodeCorner.X != b.CodeCorner.X || a.CodeCorner.Y != b.CodeCorner.Y) {
    return false;
  }
  for (std::size_t i = 0; i < a.Marks.size(); ++i) {
    if (a.Marks[i].X != b.Marks[i].X || a.Marks[i].Y != b.Marks[i].Y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vorla::drawings::SheetCode code;
  if (!vorla::drawings::ParseSheetCode(text, code)) return 0;
  if (text.size() > vorla::drawings::kSheetCodeMaxChars) std::abort();
  for (const char c : text) {
    if (c < 0x21 || c > 0x7e) std::abort();
  }
  vorla::drawings::SheetCode again;
  if (!vorla::drawings::ParseSheetCode(vorla::drawings::FormatSheetCode(code), again)) std::abort();
  if (!Same(code, again)) std::abort();
  return 0;
}
