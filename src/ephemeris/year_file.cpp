#include "ephemeris/year_file.h"

#include <string>
#include <string_view>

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

void ReadYearFile(std::istream& in, YearTable& table) {
  std::string word;
  for (int i = 0; i < 7 + 11 && in >> word; ++i) {
  }
  std::int32_t count = 0;
  in >> std::ws;
  while (in.good() && count < kYearTableSlots) {
    std::int32_t year = 0, day = 0, diamMin = 0, rotation = 0;
    double ra = 0, dec = 0, b0 = 0, l0 = 0, p = 0, diamSec = 0;
    if (!(in >> year >> word >> day >> ra >> dec >> b0 >> l0 >> p >> diamMin >>
          diamSec >> rotation)) {
      break;
    }
    DayRecord& row = table.Days[static_cast<std::size_t>(count)];
    row.Year = year;
    row.Month = MonthOfWord(word);
    row.Day = day;
    row.B0 = b0;
    row.L0 = l0;
    row.P = p;
    row.DiamMin = diamMin;
    row.DiamSec = diamSec;
    row.CarringtonRotation = rotation;
    ++count;
    in >> std::ws;
  }
  table.DayCount = count;
}

}  // namespace vorla
