// SPDX-License-Identifier: GPL-3.0-or-later
#include "obslog/exchange.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "calc/calculator.h"
#include "tables/csv.h"
#include "obslog/database.h"

namespace vorla::obslog {

using namespace calc;
using namespace tables;

namespace {

void Field(std::string& out, std::string_view text) {
  out.push_back(',');
  AppendCsvField(out, text);
}
void Field(std::string& out, double v) {
  out.push_back(',');
  AppendDouble(out, v);
}
void Field(std::string& out, std::int64_t v) {
  out.push_back(',');
  AppendInt(out, v);
}
void Field(std::string& out, std::int32_t v) { Field(out, static_cast<std::int64_t>(v)); }
template <typename T>
void Field(std::string& out, const std::optional<T>& v) {
  if (v) {
    Field(out, *v);
  } else {
    out.push_back(',');
  }
}

// The export's columns of each kind, after the kind itself.
constexpr const char* kObservationColumns[] = {
    "id",          "date",        "time",         "observer",     "instrument", "seeing",
    "k",           "source",      "source_file",  "source_size",  "source_sha256",
    "centre_x",    "centre_y",    "radius",       "north",        "east",       "groups",
    "spots",       "north_groups", "south_groups", "north_spots", "south_spots"};
constexpr const char* kGroupColumns[] = {"observation", "id",  "number", "noaa", "label",
                                         "class",       "latitude", "longitude", "cmd",
                                         "area",        "spots"};
constexpr const char* kFeatureColumns[] = {"observation", "id",        "number", "group",
                                           "x",           "y",         "latitude", "longitude",
                                           "cmd",         "mu",        "area",   "umbrae", "note"};

template <std::size_t N>
void HeaderRow(std::string& out, const char* kind, const char* const (&columns)[N]) {
  out += kind;
  for (const char* c : columns) {
    out.push_back(',');
    out += c;
  }
  out.push_back('\n');
}

void ObservationRow(std::string& out, const ObservationRecord& o) {
  out += "observation";
  Field(out, o.Id);
  Field(out, o.Date);
  Field(out, o.Time);
  Field(out, o.Observer);
  Field(out, o.Instrument);
  Field(out, o.Seeing);
  Field(out, o.K);
  Field(out, o.Source);
  Field(out, o.SourceFile);
  Field(out, o.SourceSize);
  Field(out, o.SourceSha256);
  Field(out, o.CentreX);
  Field(out, o.CentreY);
  Field(out, o.Radius);
  Field(out, o.North);
  Field(out, o.East);
  Field(out, o.Groups);
  Field(out, o.Spots);
  Field(out, o.NorthGroups);
  Field(out, o.SouthGroups);
  Field(out, o.NorthSpots);
  Field(out, o.SouthSpots);
  out.push_back('\n');
}

// Reads a CSV export's fields by column name.
class Row {
 public:
  Row(const std::vector<std::string>& fields, const std::map<std::string, std::size_t>& columns)
      : fields_(fields), columns_(columns) {}

  bool Text(const char* name, std::string& v) {
    const std::string* f = Find(name);
    if (f == nullptr) return false;
    v = *f;
    return true;
  }
  template <typename T>
  bool Number(const char* name, std::optional<T>& v) {
    const std::string* f = Find(name);
    if (f == nullptr) return false;
    if (f->empty()) {
      v.reset();
      return true;
    }
    T x{};
    const auto r = std::from_chars(f->data(), f->data() + f->size(), x);
    if (r.ec != std::errc() || r.ptr != f->data() + f->size()) {
      bad_ = name;
      return false;
    }
    v = x;
    return true;
  }
  template <typename T>
  bool Required(const char* name, T& v) {
    std::optional<T> o;
    if (!Number(name, o)) return false;
    if (!o) {
      bad_ = name;
      return false;
    }
    v = *o;
    return true;
  }
  const char* Bad() const { return bad_; }

 private:
  const std::string* Find(const char* name) {
    const auto it = columns_.find(name);
    if (it == columns_.end() || it->second >= fields_.size()) {
      bad_ = name;
      return nullptr;
    }
    return &fields_[it->second];
  }
  const std::vector<std::string>& fields_;
  const std::map<std::string, std::size_t>& columns_;
  const char* bad_ = "";
};

bool ReadCsvExport(std::string_view text, std::vector<ObservationRecord>& out,
                   std::string& reason) {
  std::istringstream in{std::string(text)};
  CsvReader reader(in);
  std::vector<std::string> fields;
  std::map<std::string, std::map<std::string, std::size_t>> headers;
  std::map<std::int64_t, std::size_t> byId;
  while (reader.Next(fields)) {
    const std::string where = "line " + std::to_string(reader.Line()) + ": ";
    if (fields.empty()) continue;
    const std::string kind = fields[0];
    if (headers.empty() && kind != "#observation") {
      reason = where + "not an export of an observation log (no #observation header row)";
      return false;
    }
    if (!kind.empty() && kind[0] == '#') {
      auto& columns = headers[kind.substr(1)];
      columns.clear();
      for (std::size_t i = 1; i < fields.size(); ++i) columns[fields[i]] = i;
      continue;
    }
    const auto header = headers.find(kind);
    if (header == headers.end()) {
      reason = where + "a record of a kind without its header row";
      return false;
    }
    Row row(fields, header->second);
    auto fail = [&]() {
      reason = where + "column " + row.Bad() + " is missing or does not read";
      return false;
    };
    if (kind == "observation") {
      ObservationRecord o;
      if (!row.Required("id", o.Id) || !row.Text("date", o.Date) || !row.Text("time", o.Time) ||
          !row.Text("observer", o.Observer) || !row.Text("instrument", o.Instrument) ||
          !row.Number("seeing", o.Seeing) || !row.Required("k", o.K) ||
          !row.Text("source", o.Source) || !row.Text("source_file", o.SourceFile) ||
          !row.Number("source_size", o.SourceSize) ||
          !row.Text("source_sha256", o.SourceSha256) || !row.Number("centre_x", o.CentreX) ||
          !row.Number("centre_y", o.CentreY) || !row.Number("radius", o.Radius) ||
          !row.Number("north", o.North) || !row.Text("east", o.East) ||
          !row.Required("groups", o.Groups) || !row.Required("spots", o.Spots) ||
          !row.Number("north_groups", o.NorthGroups) ||
          !row.Number("south_groups", o.SouthGroups) ||
          !row.Number("north_spots", o.NorthSpots) || !row.Number("south_spots", o.SouthSpots)) {
        return fail();
      }
      if (!byId.emplace(o.Id, out.size()).second) {
        reason = where + "observation " + std::to_string(o.Id) + " twice";
        return false;
      }
      out.push_back(std::move(o));
    } else if (kind == "group" || kind == "feature") {
      std::int64_t owner = 0;
      if (!row.Required("observation", owner)) return fail();
      const auto it = byId.find(owner);
      if (it == byId.end()) {
        reason = where + "a " + kind + " of observation " + std::to_string(owner) +
                 ", which is not before it";
        return false;
      }
      ObservationRecord& o = out[it->second];
      if (kind == "group") {
        GroupRecord g;
        if (!row.Required("id", g.Id) || !row.Required("number", g.Number) ||
            !row.Number("noaa", g.Noaa) || !row.Text("label", g.Label) ||
            !row.Text("class", g.Class) || !row.Number("latitude", g.Latitude) ||
            !row.Number("longitude", g.Longitude) || !row.Number("cmd", g.Cmd) ||
            !row.Number("area", g.Area) || !row.Required("spots", g.Spots)) {
          return fail();
        }
        o.GroupList.push_back(std::move(g));
      } else {
        FeatureRecord f;
        std::optional<std::int32_t> group;
        if (!row.Required("id", f.Id) || !row.Required("number", f.Number) ||
            !row.Number("group", group) || !row.Number("x", f.X) || !row.Number("y", f.Y) ||
            !row.Number("latitude", f.Latitude) || !row.Number("longitude", f.Longitude) ||
            !row.Number("cmd", f.Cmd) || !row.Number("mu", f.Mu) || !row.Number("area", f.Area) ||
            !row.Number("umbrae", f.Umbrae) || !row.Text("note", f.Note)) {
          return fail();
        }
        f.Group = group.value_or(0);
        o.Features.push_back(std::move(f));
      }
    } else {
      reason = where + "a record of an unknown kind (observation, group or feature)";
      return false;
    }
  }
  if (reader.Unterminated()) {
    reason = "line " + std::to_string(reader.Line()) + ": a quoted field is not closed";
    return false;
  }
  if (in.bad()) {
    reason = "cannot be read";
    return false;
  }
  return true;
}

// JSON: null for an unset value.
template <typename T>
nlohmann::ordered_json Json(const std::optional<T>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

template <typename T>
void FromJson(const nlohmann::json& j, const char* name, std::optional<T>& v) {
  const auto& x = j.at(name);
  if (x.is_null()) {
    v.reset();
  } else {
    v = x.get<T>();
  }
}

}  // namespace

void AppendLogListRow(std::string& out, const ObservationRecord& o) {
  AppendInt(out, o.Id);
  Field(out, o.Date);
  Field(out, o.Time);
  Field(out, o.Observer);
  Field(out, o.Instrument);
  Field(out, o.Seeing);
  Field(out, o.K);
  Field(out, o.Groups);
  Field(out, o.Spots);
  Field(out, WolfNumber(o));
  Field(out, o.NorthGroups);
  Field(out, o.SouthGroups);
  Field(out, o.NorthSpots);
  Field(out, o.SouthSpots);
  Field(out, o.SourceFile.empty() ? std::string_view(o.Source) : std::string_view(o.SourceFile));
}

void AppendLogGroupRow(std::string& out, const GroupRecord& g) {
  AppendInt(out, g.Number);
  Field(out, g.Noaa);
  Field(out, g.Label);
  Field(out, g.Class);
  Field(out, g.Latitude);
  Field(out, g.Longitude);
  Field(out, g.Cmd);
  Field(out, g.Area);
  Field(out, g.Spots);
}

void AppendLogFeatureRow(std::string& out, const FeatureRecord& f) {
  AppendInt(out, f.Number);
  out.push_back(',');
  if (f.Group != 0) AppendInt(out, f.Group);
  Field(out, f.X);
  Field(out, f.Y);
  Field(out, f.Latitude);
  Field(out, f.Longitude);
  Field(out, f.Cmd);
  Field(out, f.Mu);
  Field(out, f.Area);
  Field(out, f.Umbrae);
  Field(out, f.Note);
}

std::string ExportLogCsv(const std::vector<ObservationRecord>& all) {
  std::string out;
  HeaderRow(out, "#observation", kObservationColumns);
  HeaderRow(out, "#group", kGroupColumns);
  HeaderRow(out, "#feature", kFeatureColumns);
  for (const ObservationRecord& o : all) {
    ObservationRow(out, o);
    for (const GroupRecord& g : o.GroupList) {
      out += "group";
      Field(out, o.Id);
      Field(out, g.Id);
      out.push_back(',');
      AppendLogGroupRow(out, g);
      out.push_back('\n');
    }
    for (const FeatureRecord& f : o.Features) {
      out += "feature";
      Field(out, o.Id);
      Field(out, f.Id);
      out.push_back(',');
      AppendLogFeatureRow(out, f);
      out.push_back('\n');
    }
  }
  return out;
}

std::string ExportLogJson(const std::vector<ObservationRecord>& all) {
  using J = nlohmann::ordered_json;
  J root;
  root["format"] = "vorla-observation-log";
  root["schema"] = obslog::kSchemaVersion;
  J list = J::array();
  for (const ObservationRecord& o : all) {
    J j;
    j["id"] = o.Id;
    j["date"] = o.Date;
    j["time"] = o.Time;
    j["observer"] = o.Observer;
    j["instrument"] = o.Instrument;
    j["seeing"] = Json(o.Seeing);
    j["k"] = o.K;
    j["source"] = o.Source;
    j["source_file"] = o.SourceFile;
    j["source_size"] = Json(o.SourceSize);
    j["source_sha256"] = o.SourceSha256;
    j["centre_x"] = Json(o.CentreX);
    j["centre_y"] = Json(o.CentreY);
    j["radius"] = Json(o.Radius);
    j["north"] = Json(o.North);
    j["east"] = o.East;
    j["groups"] = o.Groups;
    j["spots"] = o.Spots;
    j["north_groups"] = Json(o.NorthGroups);
    j["south_groups"] = Json(o.SouthGroups);
    j["north_spots"] = Json(o.NorthSpots);
    j["south_spots"] = Json(o.SouthSpots);
    J groups = J::array();
    for (const GroupRecord& g : o.GroupList) {
      groups.push_back({{"id", g.Id},
                        {"number", g.Number},
                        {"noaa", Json(g.Noaa)},
                        {"label", g.Label},
                        {"class", g.Class},
                        {"latitude", Json(g.Latitude)},
                        {"longitude", Json(g.Longitude)},
                        {"cmd", Json(g.Cmd)},
                        {"area", Json(g.Area)},
                        {"spots", g.Spots}});
    }
    j["group_list"] = std::move(groups);
    J features = J::array();
    for (const FeatureRecord& f : o.Features) {
      features.push_back({{"id", f.Id},
                          {"number", f.Number},
                          {"group", f.Group != 0 ? J(f.Group) : J(nullptr)},
                          {"x", Json(f.X)},
                          {"y", Json(f.Y)},
                          {"latitude", Json(f.Latitude)},
                          {"longitude", Json(f.Longitude)},
                          {"cmd", Json(f.Cmd)},
                          {"mu", Json(f.Mu)},
                          {"area", Json(f.Area)},
                          {"umbrae", Json(f.Umbrae)},
                          {"note", f.Note}});
    }
    j["features"] = std::move(features);
    list.push_back(std::move(j));
  }
  root["observations"] = std::move(list);
  return root.dump(1) + '\n';
}

bool ReadLogExport(std::string_view text, std::vector<ObservationRecord>& out,
                   std::string& reason) {
  out.clear();
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{') {
    return ReadCsvExport(text, out, reason);
  }
  const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    reason = "not valid JSON";
    return false;
  }
  try {
    if (root.at("format") != "vorla-observation-log") {
      reason = "not an export of an observation log";
      return false;
    }
    if (root.at("schema").get<std::int32_t>() > obslog::kSchemaVersion) {
      reason = "an export of a newer schema (" + root.at("schema").dump() + ")";
      return false;
    }
    for (const auto& j : root.at("observations")) {
      ObservationRecord& o = out.emplace_back();
      o.Id = j.at("id").get<std::int64_t>();
      o.Date = j.at("date").get<std::string>();
      o.Time = j.at("time").get<std::string>();
      o.Observer = j.at("observer").get<std::string>();
      o.Instrument = j.at("instrument").get<std::string>();
      FromJson(j, "seeing", o.Seeing);
      o.K = j.at("k").get<double>();
      o.Source = j.at("source").get<std::string>();
      o.SourceFile = j.at("source_file").get<std::string>();
      FromJson(j, "source_size", o.SourceSize);
      o.SourceSha256 = j.at("source_sha256").get<std::string>();
      FromJson(j, "centre_x", o.CentreX);
      FromJson(j, "centre_y", o.CentreY);
      FromJson(j, "radius", o.Radius);
      FromJson(j, "north", o.North);
      o.East = j.at("east").get<std::string>();
      o.Groups = j.at("groups").get<std::int32_t>();
      o.Spots = j.at("spots").get<std::int32_t>();
      FromJson(j, "north_groups", o.NorthGroups);
      FromJson(j, "south_groups", o.SouthGroups);
      FromJson(j, "north_spots", o.NorthSpots);
      FromJson(j, "south_spots", o.SouthSpots);
      for (const auto& jg : j.at("group_list")) {
        GroupRecord& g = o.GroupList.emplace_back();
        g.Id = jg.at("id").get<std::int64_t>();
        g.Number = jg.at("number").get<std::int32_t>();
        FromJson(jg, "noaa", g.Noaa);
        g.Label = jg.at("label").get<std::string>();
        g.Class = jg.at("class").get<std::string>();
        FromJson(jg, "latitude", g.Latitude);
        FromJson(jg, "longitude", g.Longitude);
        FromJson(jg, "cmd", g.Cmd);
        FromJson(jg, "area", g.Area);
        g.Spots = jg.at("spots").get<std::int32_t>();
      }
      for (const auto& jf : j.at("features")) {
        FeatureRecord& f = o.Features.emplace_back();
        f.Id = jf.at("id").get<std::int64_t>();
        f.Number = jf.at("number").get<std::int32_t>();
        std::optional<std::int32_t> group;
        FromJson(jf, "group", group);
        f.Group = group.value_or(0);
        FromJson(jf, "x", f.X);
        FromJson(jf, "y", f.Y);
        FromJson(jf, "latitude", f.Latitude);
        FromJson(jf, "longitude", f.Longitude);
        FromJson(jf, "cmd", f.Cmd);
        FromJson(jf, "mu", f.Mu);
        FromJson(jf, "area", f.Area);
        FromJson(jf, "umbrae", f.Umbrae);
        f.Note = jf.at("note").get<std::string>();
      }
    }
  } catch (const nlohmann::json::exception& e) {
    // The library reports a missing member or a wrong type by exception.
    reason = std::string("a member is missing or of the wrong type: ") + e.what();
    out.clear();
    return false;
  }
  return true;
}

}  // namespace vorla::obslog
