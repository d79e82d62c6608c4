// SPDX-License-Identifier: GPL-3.0-or-later
#include "ephemeris/year_file.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace vorla {

namespace {

// A number word may carry one leading '+', which std::from_chars does not take.
std::string_view WithoutPlus(std::string_view word) {
  if (word.size() > 1 && word[0] == '+' && word[1] != '+' && word[1] != '-') {
    word.remove_prefix(1);
  }
  return word;
}

// The whole word as a decimal integer with an optional sign.
bool ReadInteger(std::string_view word, std::int32_t& value) {
  word = WithoutPlus(word);
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  return error == std::errc{} && stop == end;
}

// The whole word as a real number in decimal notation: optional sign,
// digits with an optional decimal point, optional exponent. Infinities,
// NaNs and values out of the double range are not numbers here.
bool ReadReal(std::string_view word, double& value) {
  word = WithoutPlus(word);
  const std::size_t first = !word.empty() && word[0] == '-' ? 1 : 0;
  if (first >= word.size()) return false;
  const char lead = word[first];
  if (lead != '.' && (lead < '0' || lead > '9')) return false;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value, std::chars_format::general);
  return error == std::errc{} && stop == end && std::isfinite(value);
}

}  // namespace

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
  table.DayCount = 0;
  std::string word;
  for (int i = 0; i < 7 + 11; ++i) {
    if (!(in >> word)) return;
  }

  // Each row is taken word by word and stored only when all eleven words
  // are there and each is what its column needs; the first bad word or the
  // end of the file inside a row ends the reading.
  std::array<std::string, 11> words;
  std::int32_t count = 0;
  while (count < kYearTableSlots) {
    std::size_t got = 0;
    while (got < words.size() && in >> words[got]) ++got;
    if (got < words.size()) break;  // end of the file, possibly inside a row

    std::int32_t year = 0, day = 0, diamMin = 0, rotation = 0;
    double ra = 0, dec = 0, b0 = 0, l0 = 0, p = 0, diamSec = 0;
    if (!ReadInteger(words[0], year) || !ReadInteger(words[2], day) ||
        !ReadReal(words[3], ra) || !ReadReal(words[4], dec) || !ReadReal(words[5], b0) ||
        !ReadReal(words[6], l0) || !ReadReal(words[7], p) || !ReadInteger(words[8], diamMin) ||
        !ReadReal(words[9], diamSec) || !ReadInteger(words[10], rotation)) {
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
