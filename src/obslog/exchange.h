// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The observation log as text: the export of everything in CSV or JSON (a
// backup), read back by `vorla-calc log import`, and the rows of `log list`
// and `log show`. No Qt, no image libraries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "obslog/records.h"

namespace vorla::obslog {

// The columns of `vorla-calc log list`, one row per observation.
inline constexpr const char* kLogListHeader =
    "id,date,time,observer,instrument,seeing,k,groups,spots,wolf,north_groups,south_groups,"
    "north_spots,south_spots,source";
// The groups and features of `vorla-calc log show`.
inline constexpr const char* kLogGroupHeader =
    "group,noaa,label,class,latitude,longitude,cmd,area,spots";
inline constexpr const char* kLogFeatureHeader =
    "feature,group,x,y,latitude,longitude,cmd,mu,area,umbrae,note";

// Appends one row of kLogListHeader (no line end). `source` is the file
// name, or "typed".
void AppendLogListRow(std::string& out, const ObservationRecord& o);
void AppendLogGroupRow(std::string& out, const GroupRecord& g);
void AppendLogFeatureRow(std::string& out, const FeatureRecord& f);

// Every observation with every field, its groups and features, ids kept.
// CSV: a header row for each kind of record, its first field "#observation",
// "#group" or "#feature", then rows whose first field is the kind; a group
// or feature row follows its observation. JSON: one object
// {"format": "vorla-observation-log", "schema": 1, "observations": [...]}
// with each observation's "groups" and "features" in it; unknown values are
// empty (CSV) or null (JSON). Numbers are the shortest text that reads back
// as the same double, so that an export read back and exported again is
// identical.
std::string ExportLogCsv(const std::vector<ObservationRecord>& all);
std::string ExportLogJson(const std::vector<ObservationRecord>& all);

// The bounds of an import: its size (the log of a lifetime, 10,000
// observations with 500,000 features, is a file of 46.5 MB; `log import
// --max-size` raises the bound), the nesting of its JSON (an export
// nests four deep) and the largest id (2^53, the largest whole number a
// JSON reader of doubles keeps exactly).
inline constexpr std::size_t kLogImportByteLimit = std::size_t{1} << 30;
inline constexpr std::size_t kLogJsonDepthLimit = 16;
inline constexpr std::int64_t kLogMaxId = std::int64_t{1} << 53;

// Reads an export of either kind (JSON when the first character that is
// not blank is '{'). Every field is checked as `log add` checks it (real
// dates and times, k above 0, seeing 1 to 5, latitudes and longitudes in
// range, counts that fit their type, ids from 1 to 2^53) before anything
// is kept. False with a one-line reason naming the record and the field
// (and the line of a CSV); an empty text, a NUL byte or JSON nested deeper
// than kLogJsonDepthLimit is refused.
bool ReadLogExport(std::string_view text, std::vector<ObservationRecord>& out, std::string& reason);

}  // namespace vorla::obslog
