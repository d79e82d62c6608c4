// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/controls.h"

#include <algorithm>

namespace vorla::controls {

namespace {
void Notify(const Handler& h) {
  if (h) h();
}

std::chrono::year_month_day ClampDay(std::chrono::year y, std::chrono::month m, unsigned day) {
  const unsigned last = static_cast<unsigned>((y / m / std::chrono::last).day());
  return y / m / std::chrono::day(std::min(day, last));
}

int Wrap(int value, int low, int high) {
  const int span = high - low + 1;
  return low + ((value - low) % span + span) % span;
}
}  // namespace

void Label::SetCaption(std::string_view caption) {
  if (caption_ == caption) return;
  caption_.assign(caption);
  Notify();
}
void Label::SetLeft(int left) {
  if (left_ == left) return;
  left_ = left;
  Notify();
}
void Label::SetWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  Notify();
}

void EditBox::SetText(std::string_view text) {
  if (text_ == text) return;
  text_.assign(text);
  Notify(OnModelChanged);
  Notify(OnChange);
}
void EditBox::SetNote(std::string_view note) {
  if (note_ == note) return;
  note_.assign(note);
  Notify(OnModelChanged);
}
void EditBox::SetReadOnly(bool readOnly) {
  if (readOnly_ == readOnly) return;
  readOnly_ = readOnly;
  Notify(OnModelChanged);
}

void MenuItem::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Notify(OnModelChanged);
}
void MenuItem::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Notify(OnModelChanged);
}
void MenuItem::Click() {
  if (enabled_) Notify(OnClick);
}

DatePicker::DatePicker() : date_(std::chrono::year(2000) / std::chrono::January / 1) {}

void DatePicker::SetDate(std::chrono::year_month_day date) {
  if (!date.ok()) return;
  const auto low = std::chrono::year(kPickerMinYear) / std::chrono::January / 1;
  const auto high = std::chrono::year(kPickerMaxYear) / std::chrono::December / 31;
  const std::chrono::sys_days d = std::clamp(
      std::chrono::sys_days(date), std::chrono::sys_days(low), std::chrono::sys_days(high));
  if (std::chrono::year_month_day(d) == date_) return;
  date_ = std::chrono::year_month_day(d);
  Notify(OnModelChanged);
}

void DatePicker::AddDays(std::int64_t days) {
  const auto low =
      std::chrono::sys_days(std::chrono::year(kPickerMinYear) / std::chrono::January / 1);
  const auto high =
      std::chrono::sys_days(std::chrono::year(kPickerMaxYear) / std::chrono::December / 31);
  const std::int64_t now = std::chrono::sys_days(date_).time_since_epoch().count();
  const std::int64_t target =
      std::clamp<std::int64_t>(now + std::clamp<std::int64_t>(days, -10000000, 10000000),
                               low.time_since_epoch().count(), high.time_since_epoch().count());
  SetDate(std::chrono::sys_days(std::chrono::days(target)));
}

void DatePicker::SetFormat(DateFormat format) {
  if (format_ == format) return;
  format_ = format;
  Notify(OnModelChanged);
}
void DatePicker::SetLeft(int left) {
  if (left_ == left) return;
  left_ = left;
  Notify(OnModelChanged);
}
void DatePicker::SetWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  Notify(OnModelChanged);
}

void DatePicker::UserChange(std::chrono::year_month_day date) {
  if (!date.ok() || date == date_) return;
  const int y = static_cast<int>(date.year());
  if (y < kPickerMinYear || y > kPickerMaxYear) return;
  date_ = date;
  Notify(OnModelChanged);
  Notify(OnChange);
}

void DatePicker::StepField(DateField field, int steps) {
  const int step = std::clamp(steps, -1000000, 1000000);
  const auto y = date_.year();
  const auto m = date_.month();
  const unsigned d = static_cast<unsigned>(date_.day());
  switch (field) {
    case DateField::Day: {
      const int last = static_cast<int>(static_cast<unsigned>((y / m / std::chrono::last).day()));
      UserChange(
          y / m /
          std::chrono::day(static_cast<unsigned>(Wrap(static_cast<int>(d) + step, 1, last))));
      break;
    }
    case DateField::Month: {
      const int month = Wrap(static_cast<int>(static_cast<unsigned>(m)) + step, 1, 12);
      UserChange(ClampDay(y, std::chrono::month(static_cast<unsigned>(month)), d));
      break;
    }
    case DateField::Year: {
      const int year = Wrap(static_cast<int>(y) + step, kPickerMinYear, kPickerMaxYear);
      UserChange(ClampDay(std::chrono::year(year), m, d));
      break;
    }
  }
}

bool DatePicker::TypeField(DateField field, int value) {
  auto y = date_.year();
  auto m = date_.month();
  auto d = date_.day();
  switch (field) {
    case DateField::Day:
      d = std::chrono::day(static_cast<unsigned>(std::clamp(value, 0, 255)));
      if (value < 1 || !(y / m / d).ok()) return false;
      break;
    case DateField::Month:
      if (value < 1 || value > 12) return false;
      m = std::chrono::month(static_cast<unsigned>(value));
      if (!(y / m / d).ok()) return false;
      break;
    case DateField::Year:
      if (value < kPickerMinYear || value > kPickerMaxYear) return false;
      y = std::chrono::year(value);
      if (!(y / m / d).ok()) return false;
      break;
  }
  UserChange(y / m / d);
  return true;
}

void DatePicker::UserSetDate(std::chrono::year_month_day date) { UserChange(date); }

void TimePicker::SetTime(int hour, int minute, int second) {
  const int s = Wrap(hour, 0, 23) * 3600 + Wrap(minute, 0, 59) * 60 + Wrap(second, 0, 59);
  if (s == seconds_) return;
  seconds_ = s;
  Notify(OnModelChanged);
}

void TimePicker::AddSeconds(std::int64_t seconds) {
  const std::int64_t s = ((seconds_ + seconds % 86400) % 86400 + 86400) % 86400;
  if (s == seconds_) return;
  seconds_ = static_cast<int>(s);
  Notify(OnModelChanged);
}

void TimePicker::SetLeft(int left) {
  if (left_ == left) return;
  left_ = left;
  Notify(OnModelChanged);
}
void TimePicker::SetWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  Notify(OnModelChanged);
}

void TimePicker::UserChange(int secondsOfDay) {
  if (secondsOfDay == seconds_) return;
  seconds_ = secondsOfDay;
  Notify(OnModelChanged);
  Notify(OnChange);
}

void TimePicker::StepField(TimeField field, int steps) {
  const int step = std::clamp(steps, -1000000, 1000000);
  int h = Hour(), m = Minute(), s = Second();
  switch (field) {
    case TimeField::Hour:
      h = Wrap(h + step, 0, 23);
      break;
    case TimeField::Minute:
      m = Wrap(m + step, 0, 59);
      break;
    case TimeField::Second:
      s = Wrap(s + step, 0, 59);
      break;
  }
  UserChange(h * 3600 + m * 60 + s);
}

bool TimePicker::TypeField(TimeField field, int value) {
  int h = Hour(), m = Minute(), s = Second();
  switch (field) {
    case TimeField::Hour:
      if (value < 0 || value > 23) return false;
      h = value;
      break;
    case TimeField::Minute:
      if (value < 0 || value > 59) return false;
      m = value;
      break;
    case TimeField::Second:
      if (value < 0 || value > 59) return false;
      s = value;
      break;
  }
  UserChange(h * 3600 + m * 60 + s);
  return true;
}

void TimePicker::UserSetTime(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
  UserChange(hour * 3600 + minute * 60 + second);
}

}  // namespace vorla::controls
