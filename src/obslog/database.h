// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The observation log: one SQLite file (C API) with its schema, migrations
// and every change as one transaction. Window-free; no Qt, no image
// libraries.
//
// The file is kept in write-ahead-log mode with foreign keys on and a busy
// timeout, so that a program killed in the middle of a change, or a full
// disk, leaves the file as before the change, and two programs adding at
// once both succeed (each change waits for the other's to end).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "obslog/records.h"

struct sqlite3;

namespace vorla::obslog {

// The schema version this program writes (PRAGMA user_version). A file of
// a higher version is refused, with nothing written to it.
inline constexpr std::int32_t kSchemaVersion = 2;
// PRAGMA application_id of an observation log ("VOLG").
inline constexpr std::int32_t kApplicationId = 0x564F4C47;

enum class ErrorKind {
  None,
  NotALog,    // the file is not an observation log (or not SQLite at all)
  Newer,      // written by a newer program: refused, untouched
  Open,       // the file cannot be opened or created
  Write,      // a write failed (a full disk, a file size limit, an I/O error)
  Duplicate,  // the same source file and instant is already there
  NotFound,   // no observation of that id
  NotEmpty,   // an import into a log that has observations
  Invalid,    // a record that cannot be stored (seeing outside 1-5, ...)
  Missing,    // no file at the path, for a use that creates none
};

struct Error {
  ErrorKind Kind = ErrorKind::None;
  std::string Message;  // one line, without the file name
};

// One row of the butterfly diagram and of a group's track.
struct GroupPosition {
  std::int64_t Observation = 0;
  std::string Date, Time;
  std::int32_t Number = 0;
  std::optional<std::int32_t> Noaa;
  double Latitude = 0;
  std::optional<double> Longitude;  // Carrington
};

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // How a log is opened: to add to it, creating the file when missing
  // (Create); to change an existing log (Write); or only to read it (Read),
  // which writes nothing, works on a read-only file in a read-only folder
  // and is refused (Missing) when there is no file rather than creating
  // one. Write and Read refuse a zero-length file as not a log.
  enum class Mode { Create, Write, Read };

  // Opens the log at `path` and, unless reading, brings an older schema up
  // to kSchemaVersion. A log missing one of its tables is refused as
  // damaged (NotALog) in every mode. Null with the error when it cannot.
  static std::unique_ptr<Database> Open(const std::string& path, Mode mode, Error& error);
  static std::unique_ptr<Database> Open(const std::string& path, Error& error) {
    return Open(path, Mode::Create, error);
  }

  // The schema version of the open file.
  std::int32_t Version() const;

  // Stores the observation with its groups and features in one
  // transaction; sets its Id (and the groups' and features' ids). An
  // observation of the same source SHA-256 and instant is refused
  // (Duplicate) unless `replace`, when it takes the old one's place.
  bool Add(ObservationRecord& o, bool replace, Error& error);

  // The observations (without groups and features) from `from` to `to`
  // (dates YYYY-MM-DD, inclusive; empty for no bound), by instant.
  bool List(const std::string& from, const std::string& to, std::vector<ObservationRecord>& out,
            Error& error);

  // One observation with its groups and features.
  bool Load(std::int64_t id, ObservationRecord& out, Error& error);

  // Removes an observation with its groups and features.
  bool Remove(std::int64_t id, Error& error);

  // Every observation with its groups and features, by id.
  bool LoadAll(std::vector<ObservationRecord>& out, Error& error);

  // Stores observations keeping their ids, all in one transaction, into a
  // log with no observations (NotEmpty otherwise).
  bool Import(std::vector<ObservationRecord>& list, Error& error);

  // The groups with a latitude from `from` to `to` (dates, inclusive;
  // empty for no bound), by instant; with `noaa`, only that region's.
  bool GroupPositions(const std::string& from, const std::string& to,
                      std::optional<std::int32_t> noaa, std::vector<GroupPosition>& out,
                      Error& error);

  // The same for the groups of one label (the observer's name of a group).
  bool GroupPositionsByLabel(const std::string& from, const std::string& to,
                             const std::string& label, std::vector<GroupPosition>& out,
                             Error& error);

  sqlite3* Handle() { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  bool Insert(ObservationRecord& o, bool keepId, Error& error);
  bool LoadChildren(ObservationRecord& o, Error& error);

  sqlite3* db_;
};

// The log's default file: $XDG_DATA_HOME/vorla/observations.sqlite, or
// ~/.local/share/vorla/observations.sqlite when XDG_DATA_HOME is unset or
// not absolute. Empty when neither that nor HOME is known.
std::string DefaultLogPath();

}  // namespace vorla::obslog
