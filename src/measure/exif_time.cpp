// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/exif_time.h"

#include <libexif/exif-data.h>

#include <charconv>

namespace vorla::measure {

bool ParseExifDateTime(std::string_view text, calc::Date& date, calc::Time& time) {
  // "YYYY:MM:DD HH:MM:SS"
  if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  std::string iso(text.substr(0, 10));
  iso[4] = '-';
  iso[7] = '-';
  const auto d = calc::ParseDate(iso);
  const auto t = calc::ParseTime(text.substr(11, 8));
  if (!d || !t) return false;
  date = *d;
  time = *t;
  return true;
}

bool ExifTakenAt(const std::string& path, calc::Date& date, calc::Time& time) {
  ExifData* data = exif_data_new_from_file(path.c_str());
  if (data == nullptr) return false;
  bool found = false;
  for (const ExifTag tag : {EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_TAG_DATE_TIME}) {
    ExifEntry* entry = exif_data_get_entry(data, tag);
    if (entry == nullptr) continue;
    char value[64] = {};
    exif_entry_get_value(entry, value, sizeof value);
    if (ParseExifDateTime(value, date, time)) {
      found = true;
      break;
    }
  }
  exif_data_unref(data);
  return found;
}

}  // namespace vorla::measure
