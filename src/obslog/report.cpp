// SPDX-License-Identifier: GPL-3.0-or-later
#include "obslog/report.h"

#include <string>

namespace vorla::obslog {

namespace {

// The optional mean: a sum and how many days added to it.
struct Mean {
  double Sum = 0;
  std::int32_t Count = 0;
  void Add(std::optional<std::int32_t> v) {
    if (v) {
      Sum += *v;
      ++Count;
    }
  }
  std::optional<double> Value() const {
    return Count > 0 ? std::optional<double>(Sum / Count) : std::nullopt;
  }
};

}  // namespace

MonthReport MakeMonthReport(std::int32_t year, std::int32_t month,
                            const std::vector<ObservationRecord>& list) {
  MonthReport r;
  r.Year = year;
  r.Month = month;
  for (const ObservationRecord& o : list) {
    ReportRow& row = r.Rows.emplace_back();
    row.Observation = o;
    row.Observation.GroupList.clear();
    row.Observation.Features.clear();
  }
  // The best-seeing observation of each day (rows are by instant, so the
  // first of equal seeing is the earliest).
  auto rank = [](const ObservationRecord& o) { return o.Seeing.value_or(6); };
  for (std::size_t i = 0; i < r.Rows.size();) {
    std::size_t end = i, best = i;
    while (end < r.Rows.size() && r.Rows[end].Observation.Date == r.Rows[i].Observation.Date) {
      if (rank(r.Rows[end].Observation) < rank(r.Rows[best].Observation)) best = end;
      ++end;
    }
    r.Rows[best].Counted = true;
    i = end;
  }
  Mean ng, sg, ns, ss;
  for (const ReportRow& row : r.Rows) {
    if (!row.Counted) continue;
    const ObservationRecord& o = row.Observation;
    ++r.ObservingDays;
    r.MeanWolf += WolfNumber(o);
    r.MeanGroups += o.Groups;
    r.MeanSpots += o.Spots;
    ng.Add(o.NorthGroups);
    sg.Add(o.SouthGroups);
    ns.Add(o.NorthSpots);
    ss.Add(o.SouthSpots);
  }
  if (r.ObservingDays > 0) {
    r.MeanWolf /= r.ObservingDays;
    r.MeanGroups /= r.ObservingDays;
    r.MeanSpots /= r.ObservingDays;
  }
  r.MeanNorthGroups = ng.Value();
  r.MeanSouthGroups = sg.Value();
  r.MeanNorthSpots = ns.Value();
  r.MeanSouthSpots = ss.Value();
  return r;
}

char SeeingLetter(std::optional<std::int32_t> seeing) {
  if (!seeing) return ' ';
  switch (*seeing) {
    case 1:
      return 'E';
    case 2:
      return 'G';
    case 3:
      return 'F';
    default:
      return 'P';
  }
}

}  // namespace vorla::obslog
