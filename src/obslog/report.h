// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The monthly report of the log: the observations of a month, the one that
// counts for each observing day, and the month's means. Window-free.

#include <cstdint>
#include <optional>
#include <vector>

#include "obslog/records.h"

namespace vorla::obslog {

// One observation of the month.
struct ReportRow {
  ObservationRecord Observation;  // without groups and features
  bool Counted = false;           // the one that counts for its day
};

struct MonthReport {
  std::int32_t Year = 0, Month = 0;
  std::vector<ReportRow> Rows;  // by instant
  std::int32_t ObservingDays = 0;
  // Means over the observing days of the counted observations (all zero
  // without observing days); the hemispheric ones over the days where they
  // are known (unset when on none).
  double MeanWolf = 0;    // R = k (10 g + f)
  double MeanGroups = 0;  // g
  double MeanSpots = 0;   // f
  std::optional<double> MeanNorthGroups, MeanSouthGroups, MeanNorthSpots, MeanSouthSpots;
};

// The report of `year`-`month` from the month's observations (`list`, by
// instant, as Database::List gives them). Of each day's observations the
// one of best seeing counts (unknown seeing after 5; the earliest at equal
// seeing), as the observing networks take one count per observer and day;
// the monthly means are the plain means of those daily values.
MonthReport MakeMonthReport(std::int32_t year, std::int32_t month,
                            const std::vector<ObservationRecord>& list);

// The AAVSO Solar Division's seeing letter of a 1-5 seeing: E, G, F, P
// (5, very poor, is P as well); blank when unknown.
char SeeingLetter(std::optional<std::int32_t> seeing);

}  // namespace vorla::obslog
