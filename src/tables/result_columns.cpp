// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/result_columns.h"

#include "tables/csv.h"

namespace vorla::tables {

using calc::SourceName;

void AppendParameters(std::string& row, const InstantResult& r) {
  CsvRow(row)
      .Plain(SourceName(r.Source))
      .Number(r.Sun.B0)
      .Number(r.Sun.L0)
      .Number(r.Sun.P)
      .Whole(r.Sun.DiamMin)
      .Number(r.Sun.DiamSec)
      .Whole(r.Sun.CarringtonRotation)
      .Text(r.Texts.B0)
      .Text(r.Texts.L0)
      .Text(r.Texts.P)
      .Text(r.Texts.Diam)
      .Text(r.Texts.CR);
}

void AppendSpotColumns(std::string& row, const SpotResult& spot) {
  const auto known = [&](double v) { return spot.OnDisk() ? std::optional(v) : std::nullopt; };
  CsvRow(row)
      .Number(known(spot.Position.Latitude))
      .Number(known(spot.Position.Longitude))
      .Text(spot.LatText)
      .Text(spot.LongText);
}

}  // namespace vorla::tables
