// SPDX-License-Identifier: GPL-3.0-or-later
#include "ephemeris/year_file.h"

#include <array>
#include <string_view>

#include "platform/text_file.h"

namespace vorla {

std::int32_t MonthOfWord(std::string_view word) {
  static constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr",
                                                    "May", "Jun", "Jul", "Aug",
                                                    "Sep", "Oct", "Nov", "Dec"};
  for (std::int32_t i = 0; i < 12; ++i) {
    if (word == kMonths[i]) return i + 1;
  }
  return 0;
}

void ReadYearFile(std::string_view text, YearTable& table) {
  table.DayCount = 0;
  for (int i = 0; i < 7 + 11; ++i) {
    if (NextWord(text).empty()) return;
  }

  // Each row is taken word by word and stored only when all eleven words
  // are there and each is what its column needs; the first bad word or the
  // end of the file inside a row ends the reading.
  std::array<std::string_view, 11> words;
  std::int32_t count = 0;
  while (count < kYearTableSlots) {
    std::size_t got = 0;
    while (got < words.size() && !(words[got] = NextWord(text)).empty()) ++got;
    if (got < words.size()) break;  // end of the file, possibly inside a row

    std::int32_t year = 0, day = 0, diamMin = 0, rotation = 0;
    double ra = 0, dec = 0, b0 = 0, l0 = 0, p = 0, diamSec = 0;
    if (!ReadIntegerWord(words[0], year) || !ReadIntegerWord(words[2], day) ||
        !ReadRealWord(words[3], ra) || !ReadRealWord(words[4], dec) ||
        !ReadRealWord(words[5], b0) || !ReadRealWord(words[6], l0) ||
        !ReadRealWord(words[7], p) || !ReadIntegerWord(words[8], diamMin) ||
        !ReadRealWord(words[9], diamSec) || !ReadIntegerWord(words[10], rotation)) {
      break;
    }
    DayRecord& row = table.Days[static_cast<std::size_t>(count)];
    row.Year = year;
    row.Month = MonthOfWord(words[1]);
    row.Day = day;
    row.B0 = b0;
    row.L0 = l0;
    row.P = p;
    row.DiamMin = diamMin;
    row.DiamSec = diamSec;
    row.CarringtonRotation = rotation;
    ++count;
  }
  table.DayCount = count;
}

}  // namespace vorla
