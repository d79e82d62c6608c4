// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/result_columns.h"

#include "tables/csv.h"

namespace vorla::tables {

using calc::AppendDouble;
using calc::AppendInt;
using calc::SourceName;

void AppendParameters(std::string& row, const InstantResult& r) {
  row += SourceName(r.Source);
  for (const double v : {r.Sun.B0, r.Sun.L0, r.Sun.P}) {
    row.push_back(',');
    AppendDouble(row, v);
  }
  row.push_back(',');
  AppendInt(row, r.Sun.DiamMin);
  row.push_back(',');
  AppendDouble(row, r.Sun.DiamSec);
  row.push_back(',');
  AppendInt(row, r.Sun.CarringtonRotation);
  for (const std::string* text : {&r.Texts.B0, &r.Texts.L0, &r.Texts.P, &r.Texts.Diam,
                                  &r.Texts.CR}) {
    row.push_back(',');
    AppendCsvField(row, *text);
  }
}

void AppendSpotColumns(std::string& row, const SpotResult& spot) {
  if (spot.OnDisk()) AppendDouble(row, spot.Position.Latitude);
  row.push_back(',');
  if (spot.OnDisk()) AppendDouble(row, spot.Position.Longitude);
  row.push_back(',');
  AppendCsvField(row, spot.LatText);
  row.push_back(',');
  AppendCsvField(row, spot.LongText);
}

}  // namespace vorla::tables
