// SPDX-License-Identifier: GPL-3.0-or-later
// The header's cards and the test for a FITS file, apart from the reader
// (fits_reader.cpp), so that a program reading only PNG files and headers
// does not link cfitsio.
#include <charconv>
#include <cmath>

#include "imaging/fits_reader.h"

namespace vorla::imaging {

namespace {

std::string TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

bool EndsWith(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = s[s.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

const std::string* FitsHeader::Find(std::string_view keyword) const {
  for (const auto& [key, value] : Cards) {
    if (key == keyword) return &value;
  }
  return nullptr;
}

std::optional<double> FitsHeader::Number(std::string_view keyword) const {
  const std::string* v = Find(keyword);
  if (v == nullptr) return std::nullopt;
  std::string text = TrimBlanks(*v);
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  const char* first = text.data();
  if (!text.empty() && text.front() == '+') ++first;
  double value = 0;
  const auto r = std::from_chars(first, text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool LooksLikeFits(std::string_view start, std::string_view fileName) {
  if (start.substr(0, 9) == "SIMPLE  =") return true;
  const bool gzip = start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0x1f &&
                    static_cast<unsigned char>(start[1]) == 0x8b;
  if (!gzip) return false;
  for (const char* tail : {".fits.gz", ".fit.gz", ".fts.gz", ".fz.gz"}) {
    if (EndsWith(fileName, tail)) return true;
  }
  return false;
}

}  // namespace vorla::imaging
