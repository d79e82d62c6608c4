// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The series the log's pictures draw: the daily relative number with its
// 27-day mean, the butterfly diagram's points and a group's track with its
// rotation rate. Window-free.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "obslog/database.h"
#include "obslog/records.h"

namespace vorla::obslog {

// Days since 2000-01-01 0h UT (JD 2451544.5) of a date and time text
// ("YYYY-MM-DD", "HH:MM:SS"); nullopt when they do not read.
std::optional<double> DaysOf(const std::string& date, const std::string& time);

// The calendar date (Gregorian) of a day count of DaysOf (Meeus,
// Astronomical Algorithms, ch. 7, the inverse conversion).
void DateOfDays(double days, std::int32_t& y, std::int32_t& m, std::int32_t& d);

// Decimal year of a day count of DaysOf (for the axes).
double YearOfDays(double days);

struct DailyWolf {
  double Day = 0;  // DaysOf the counted observation's date at 0h
  double Wolf = 0;
  std::optional<double> Mean27;  // the mean of the daily values within +-13 days
};

// The daily relative numbers of observations sorted by instant (of each day
// the one that counts, as in the monthly report), with their running mean
// over 27 days (one Carrington rotation) centred on each day.
std::vector<DailyWolf> WolfSeries(const std::vector<ObservationRecord>& list);

// Sidereal rotation rate of the solar surface at heliographic latitude
// `latitudeDeg`, degrees per day, from recurrent sunspots: 14.38 - 2.77
// sin^2(latitude) (Newton & Nunn 1951, MNRAS 111, 413).
double NewtonNunnRate(double latitudeDeg);

struct TrackPoint {
  double Day = 0;  // DaysOf
  double Latitude = 0;
  double Longitude = 0;  // Carrington, unwrapped: may leave 0-360 to stay continuous
};

struct Track {
  std::vector<TrackPoint> Points;
  double MeanLatitude = 0;
  // The measured sidereal rotation rate (degrees per day): the Carrington
  // frame's 360 / 25.38 plus the least-squares slope of the Carrington
  // longitude against time; unset with fewer than two days apart.
  std::optional<double> MeasuredRate;
  double PublishedRate = 0;  // NewtonNunnRate(MeanLatitude)
};

// The track of a group's positions (with Carrington longitudes) in order of
// time.
Track MakeTrack(const std::vector<GroupPosition>& positions);

}  // namespace vorla::obslog
