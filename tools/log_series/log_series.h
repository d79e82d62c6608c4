// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A generated observing series for the log's benchmark and README pictures:
// sunspot groups born at the latitudes of Sporer's law through an 11-year
// cycle, turning at the Newton & Nunn (1951) rate, seen from the Earth
// while they are on the visible hemisphere. Not a model of the real Sun:
// a series with the shapes observers know.

#include <cstdint>
#include <string>
#include <vector>

#include "obslog/records.h"

namespace vorla::tools {

struct SeriesOptions {
  std::string Start = "2008-12-01";  // the first day, YYYY-MM-DD (a cycle minimum)
  std::int32_t Observations = 1000;  // how many (one per observing day)
  // Features per observation: 0 for one per spot; above 0 exactly that many
  // (spread over the groups, or without a group on a day with none).
  std::int32_t FeaturesPerObservation = 0;
  std::uint32_t Seed = 1;
};

struct Series {
  std::vector<obslog::ObservationRecord> Observations;
  std::int32_t LongestNoaa = 0;  // the region seen on the most observations
};

// The series; the solar parameters of each day (L0, for the central-meridian
// distance) come from the program's computed tables.
Series GenerateSeries(const SeriesOptions& options);

}  // namespace vorla::tools
