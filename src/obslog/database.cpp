// SPDX-License-Identifier: GPL-3.0-or-later
#include "obslog/database.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>
#include <utility>

namespace vorla::obslog {

namespace {

// How long a change waits for another program's to end.
constexpr int kBusyMs = 30000;
// Free space below which a failed write is taken for a full disk: less than
// a change of the log with its write-ahead log and shared memory may need.
constexpr std::uint64_t kFullDiskBytes = 1 << 20;

// Migration i brings a file of version i to version i + 1.
constexpr const char* kMigrations[] = {
    // Version 1.
    "CREATE TABLE observations ("
    " id INTEGER PRIMARY KEY,"
    " date TEXT NOT NULL CHECK (length(date) = 10),"
    " time TEXT NOT NULL CHECK (length(time) = 8),"
    " observer TEXT NOT NULL DEFAULT '',"
    " instrument TEXT NOT NULL DEFAULT '',"
    " seeing INTEGER CHECK (seeing BETWEEN 1 AND 5),"
    " k REAL NOT NULL DEFAULT 1,"
    " source TEXT NOT NULL CHECK (source IN ('typed', 'image', 'list')),"
    " source_file TEXT NOT NULL DEFAULT '',"
    " source_size INTEGER,"
    " source_sha256 TEXT NOT NULL DEFAULT '',"
    " centre_x REAL, centre_y REAL, radius REAL, north REAL,"
    " east TEXT NOT NULL DEFAULT '',"
    " groups INTEGER NOT NULL CHECK (groups >= 0),"
    " spots INTEGER NOT NULL CHECK (spots >= 0),"
    " north_groups INTEGER, south_groups INTEGER, north_spots INTEGER, south_spots INTEGER);"
    "CREATE INDEX observations_instant ON observations (date, time);"
    "CREATE UNIQUE INDEX observations_source ON observations (source_sha256, date, time)"
    " WHERE source_sha256 <> '';"
    "CREATE TABLE groups ("
    " id INTEGER PRIMARY KEY,"
    " observation_id INTEGER NOT NULL REFERENCES observations (id) ON DELETE CASCADE,"
    " number INTEGER NOT NULL,"
    " noaa INTEGER,"
    " label TEXT NOT NULL DEFAULT '',"
    " class TEXT NOT NULL DEFAULT '',"
    " latitude REAL, longitude REAL, cmd REAL, area REAL,"
    " spots INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (observation_id, number));"
    "CREATE INDEX groups_noaa ON groups (noaa) WHERE noaa IS NOT NULL;"
    "CREATE TABLE features ("
    " id INTEGER PRIMARY KEY,"
    " observation_id INTEGER NOT NULL REFERENCES observations (id) ON DELETE CASCADE,"
    " number INTEGER NOT NULL,"
    " group_number INTEGER,"
    " x REAL, y REAL, latitude REAL, longitude REAL, cmd REAL, mu REAL, area REAL,"
    " umbrae INTEGER,"
    " note TEXT NOT NULL DEFAULT '',"
    " FOREIGN KEY (observation_id, group_number) REFERENCES groups (observation_id, number)"
    "  ON DELETE CASCADE);"
    "CREATE INDEX features_observation ON features (observation_id, number);"
    "CREATE INDEX features_group ON features (observation_id, group_number);",
    // Version 2: the source "drawing" (an observer's drawing, its marks
    // read). A CHECK constraint changes only with its table: the table made
    // anew and its rows copied (SQLite's way for changes ALTER TABLE cannot
    // make; foreign keys are off meanwhile, so the groups and features stay).
    "CREATE TABLE observations_new ("
    " id INTEGER PRIMARY KEY,"
    " date TEXT NOT NULL CHECK (length(date) = 10),"
    " time TEXT NOT NULL CHECK (length(time) = 8),"
    " observer TEXT NOT NULL DEFAULT '',"
    " instrument TEXT NOT NULL DEFAULT '',"
    " seeing INTEGER CHECK (seeing BETWEEN 1 AND 5),"
    " k REAL NOT NULL DEFAULT 1,"
    " source TEXT NOT NULL CHECK (source IN ('typed', 'image', 'list', 'drawing')),"
    " source_file TEXT NOT NULL DEFAULT '',"
    " source_size INTEGER,"
    " source_sha256 TEXT NOT NULL DEFAULT '',"
    " centre_x REAL, centre_y REAL, radius REAL, north REAL,"
    " east TEXT NOT NULL DEFAULT '',"
    " groups INTEGER NOT NULL CHECK (groups >= 0),"
    " spots INTEGER NOT NULL CHECK (spots >= 0),"
    " north_groups INTEGER, south_groups INTEGER, north_spots INTEGER, south_spots INTEGER);"
    "INSERT INTO observations_new SELECT * FROM observations;"
    "DROP TABLE observations;"
    "ALTER TABLE observations_new RENAME TO observations;"
    "CREATE INDEX observations_instant ON observations (date, time);"
    "CREATE UNIQUE INDEX observations_source ON observations (source_sha256, date, time)"
    " WHERE source_sha256 <> '';",
};
// Ties the list to the version number: raising kSchemaVersion without adding a migration, or the
// reverse, does not compile. It also keeps the index into kMigrations in Prepare within the array.
static_assert(std::size(kMigrations) == kSchemaVersion);

// A prepared statement, finalized at the end of its scope.
class Statement {
 public:
  // A length of -1 makes SQLite read the text up to its terminating NUL. No tail pointer is taken,
  // so only the first statement of the text is compiled; text with several statements goes through
  // Exec instead.
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  // The pointer is null when the preparation failed, and sqlite3_finalize does nothing with null,
  // so the destructor needs no check.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Means something only before the first Step, which puts its own result into the same rc_: after
  // a good step it holds SQLITE_ROW or SQLITE_DONE, and this would return false.
  bool Ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* Get() { return stmt_; }

  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary may be passed, as
  // List does with its upper date. An empty string is stored as '' and not as NULL, which the NOT
  // NULL text columns depend on.
  void Bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void Bind(int i, std::int32_t v) { sqlite3_bind_int(stmt_, i, v); }
  void Bind(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
  // An absent value becomes SQL NULL; a present one goes on to the overload for its own type.
  template <typename T>
  void Bind(int i, const std::optional<T>& v) {
    if (v) {
      Bind(i, *v);
    } else {
      sqlite3_bind_null(stmt_, i);
    }
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return rc_ = sqlite3_step(stmt_); }
  // sqlite3_reset alone keeps the bound values. Clearing them as well matters where Insert leaves
  // a parameter unbound: a feature without a group would otherwise take the group number of the
  // feature before it.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  // NULL comes back as an empty string. The text is fetched before its size, because
  // sqlite3_column_bytes then counts the bytes of that UTF-8 form, and the size keeps any NUL
  // inside the text.
  std::string Text(int c) {
    const auto* p = sqlite3_column_text(stmt_, c);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
             : std::string();
  }
  // SQLite turns NULL into 0 in these three getters, so they are for columns that cannot be NULL
  // in the query at hand; the Opt variants keep NULL apart from a real 0.
  std::int64_t Int64(int c) { return sqlite3_column_int64(stmt_, c); }
  std::int32_t Int(int c) { return sqlite3_column_int(stmt_, c); }
  double Double(int c) { return sqlite3_column_double(stmt_, c); }
  std::optional<double> OptDouble(int c) {
    // The type is asked before the value is read: once a getter has converted a column, SQLite no
    // longer defines what sqlite3_column_type returns for it.
    if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
    return Double(c);
  }
  std::optional<std::int32_t> OptInt(int c) {
    if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
    return Int(c);
  }
  std::optional<std::int64_t> OptInt64(int c) {
    if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
    return Int64(c);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Extended codes carry their primary code in the low byte, so the mask lets one case cover the
// whole family: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. Codes
// not named here, busy and full among them, count as Write.
ErrorKind KindOf(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return ErrorKind::NotALog;
    case SQLITE_CONSTRAINT:
      return ErrorKind::Invalid;
    case SQLITE_CANTOPEN:
      return ErrorKind::Open;
    default:
      return ErrorKind::Write;
  }
}

// A full disk said as such. SQLite reports running out of space as
// SQLITE_FULL only where it sees ENOSPC itself; a write of the write-ahead
// log or of its shared memory that fails for want of space, or at the
// process's file size limit (EFBIG), is a bare "disk I/O error". Those are
// told apart by the space left on the log's file system and the limit.
std::string FullDiskMessage(sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  // The errno kept by SQLite is looked at whatever the result code is, so a failure to open or
  // write a file for want of space is caught here even when the code itself is a general one.
  if (primary == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC) {
    return "the disk is full (no space left on device)";
  }
  if (primary != SQLITE_IOERR) return {};
  // Compares the whole extended code, which arrives only because OpenAndPrepare turns extended
  // result codes on. Only failures that grow, flush or map a file go further; a read error, for
  // one, returns empty and keeps SQLite's own message.
  switch (rc) {
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
    case SQLITE_IOERR_SHMOPEN:
      break;
    default:
      return {};
  }
  rlimit limit{};
  // rlim_cur is the soft limit, the one the kernel enforces. Any finite limit is taken as the
  // cause here, before the free space is looked at.
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    return "a write failed at this program's file size limit (" + std::to_string(limit.rlim_cur) +
           " bytes), as on a full disk";
  }
  // The name is empty for a database with no file behind it, and there is then no file system to
  // ask.
  const char* name = sqlite3_db_filename(db, "main");
  struct statvfs fs {};
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. With 100 blocks
  // of 4096 bytes, 409600 is below the 1048576 of kFullDiskBytes and the message says 400 KiB
  // free. The cast makes the product 64 bits wide.
  if (name != nullptr && *name != '\0' && ::statvfs(name, &fs) == 0 &&
      static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize < kFullDiskBytes) {
    return "the disk is full (" +
           std::to_string(static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize / 1024) +
           " KiB free)";
  }
  return {};
}

// Turns a failed call into an Error and always returns false, so that callers can write "return
// Fail(...)". It must run before any other call on the same connection, since sqlite3_errmsg
// describes the latest one. A full-disk message replaces SQLite's text but leaves the kind as
// KindOf chose it.
bool Fail(sqlite3* db, int rc, Error& error) {
  error.Kind = KindOf(rc);
  error.Message = sqlite3_errmsg(db);
  if (error.Message.empty()) error.Message = sqlite3_errstr(rc);
  std::string full = FullDiskMessage(db, rc);
  if (!full.empty()) error.Message = std::move(full);
  return false;
}

// The text may hold several statements, as the migrations do. They run in order and stop at the
// first failure; what the earlier ones did is undone only if the caller has a transaction open.
bool Exec(sqlite3* db, const char* sql, Error& error) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Fail(db, rc, error);
}

// A write transaction taken at once (BEGIN IMMEDIATE: a second writer waits
// for the first through the busy timeout instead of failing on its upgrade
// of a read lock); rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {}
  // Covers every early return between Begin and Commit. Statements declared after the Transaction
  // in the same scope are finalized before this runs. The result of the rollback is not looked at,
  // and the error already given to the caller stays.
  ~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // When BEGIN fails open_ stays false, so the destructor does not roll back a transaction that
  // was never started.
  bool Begin(Error& error) { return open_ = Exec(db_, "BEGIN IMMEDIATE", error); }
  bool Commit(Error& error) {
    // If COMMIT fails, open_ stays true and the destructor rolls the changes back, so the
    // connection is not left inside a transaction.
    if (!Exec(db_, "COMMIT", error)) return false;
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_ = false;
};

// Reads the first column of the first row; no row at all counts as a failure. On failure `value`
// keeps what it had before.
bool ReadPragmaInt(sqlite3* db, const char* sql, std::int32_t& value, Error& error) {
  Statement s(db, sql);
  if (!s.Ok()) return Fail(db, sqlite3_errcode(db), error);
  const int rc = s.Step();
  if (rc != SQLITE_ROW) return Fail(db, rc, error);
  value = s.Int(0);
  return true;
}

// The steps of Database::Open after the file is open: the checks, WAL mode,
// foreign keys and the migrations (only the checks when reading). False
// with the error.
bool Prepare(sqlite3* raw, bool readOnly, Error& error) {
  // Read the version first: a newer file is left before anything is written
  // to it (not even the journal mode). One statement: one consistent view
  // of a file another program may be creating.
  std::int32_t version = 0, application = 0, tables = 0, logTables = 0;
  {
    Statement s(raw,
                "SELECT (SELECT user_version FROM pragma_user_version),"
                " (SELECT application_id FROM pragma_application_id),"
                " (SELECT count(*) FROM sqlite_schema),"
                " (SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                "  AND name IN ('observations', 'groups', 'features'))");
    if (!s.Ok()) return Fail(raw, sqlite3_errcode(raw), error);
    const int rc = s.Step();
    if (rc != SQLITE_ROW) return Fail(raw, rc, error);
    version = s.Int(0);
    application = s.Int(1);
    tables = s.Int(2);
    logTables = s.Int(3);
  }
  // A new file has 0 for all three numbers and passes, to be filled by the migrations. With a
  // foreign application id, a single table or a nonzero version is enough to refuse the file, so
  // another program's database never gets the log's tables.
  if (application != kApplicationId && (version != 0 || tables != 0)) {
    error = {ErrorKind::NotALog, "not an observation log"};
    return false;
  }
  if (version > kSchemaVersion) {
    error = {ErrorKind::Newer, "the log is of schema version " + std::to_string(version) +
                                   ", written by a newer program; this program reads up to " +
                                   std::to_string(kSchemaVersion)};
    return false;
  }
  // Version 1 already creates all three tables, so at any version from 1 on fewer than three means
  // that one was lost.
  if (version >= 1 && logTables != 3) {
    error = {ErrorKind::NotALog, "a damaged observation log: one of its tables is missing"};
    return false;
  }
  // Reading ends here, before the first statement that could write. An older schema is refused,
  // not migrated, because the queries expect the current one.
  if (readOnly) {
    if (version < kSchemaVersion) {
      error = {ErrorKind::NotALog, version == 0 ? "not an observation log (an empty database)"
                                                : "a log of an older schema: add to it once "
                                                  "to bring it up to date"};
      return false;
    }
    return true;
  }
  {
    Statement s(raw, "PRAGMA journal_mode=WAL");
    const int step = s.Step();
    if (step != SQLITE_ROW) return Fail(raw, step, error);
    if (s.Text(0) != "wal") {
      error = {ErrorKind::Open, "the log cannot be kept in write-ahead-log mode"};
      return false;
    }
  }
  // NORMAL in WAL mode: a killed program loses nothing committed; only a
  // power cut may lose the last changes, never the file's consistency.
  // Foreign keys are turned on after the migrations: a table made anew
  // must not take its children's rows with it (no effect inside a
  // transaction, so not in a migration itself).
  if (!Exec(raw, "PRAGMA synchronous=NORMAL", error)) return false;

  if (version < kSchemaVersion) {
    // All missing migrations and the new version number go into one transaction, so a program
    // stopped halfway leaves the file with its old tables and its old number, and the next Open
    // starts again from there.
    Transaction t(raw);
    if (!t.Begin(error)) return false;
    // Another program may have migrated it meanwhile.
    if (!ReadPragmaInt(raw, "PRAGMA user_version", version, error)) return false;
    // Starts from the version read again under the write lock. A new file runs steps 0 and 1, a
    // file of version 1 runs only step 1, and a file brought up to date in the meantime runs none.
    for (std::int32_t v = version; v < kSchemaVersion; ++v) {
      if (!Exec(raw, kMigrations[v], error)) return false;
    }
    if (version < kSchemaVersion) {
      // Both numbers live in the database header and are written as part of the transaction, so
      // they become visible together with the tables they describe.
      const std::string set = "PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                              "; PRAGMA application_id=" + std::to_string(kApplicationId);
      if (!Exec(raw, set.c_str(), error)) return false;
    }
    if (!t.Commit(error)) return false;
  }
  // Foreign keys are a setting of the connection and are not stored in the file, so each opening
  // for writing turns them on again. Without them, deleting an observation would leave its groups
  // and features behind.
  return Exec(raw, "PRAGMA foreign_keys=ON", error);
}

// ReadObservation takes these columns by position, 0 for id to 21 for south_spots. A column added,
// removed or moved here has to be changed there too.
constexpr const char* kObservationSelect =
    "id, date, time, observer, instrument, seeing, k, source, source_file, source_size,"
    " source_sha256, centre_x, centre_y, radius, north, east, groups, spots, north_groups,"
    " south_groups, north_spots, south_spots";

void ReadObservation(Statement& s, ObservationRecord& o) {
  o.Id = s.Int64(0);
  o.Date = s.Text(1);
  o.Time = s.Text(2);
  o.Observer = s.Text(3);
  o.Instrument = s.Text(4);
  o.Seeing = s.OptInt(5);
  o.K = s.Double(6);
  o.Source = s.Text(7);
  o.SourceFile = s.Text(8);
  o.SourceSize = s.OptInt64(9);
  o.SourceSha256 = s.Text(10);
  o.CentreX = s.OptDouble(11);
  o.CentreY = s.OptDouble(12);
  o.Radius = s.OptDouble(13);
  o.North = s.OptDouble(14);
  o.East = s.Text(15);
  o.Groups = s.Int(16);
  o.Spots = s.Int(17);
  o.NorthGroups = s.OptInt(18);
  o.SouthGroups = s.OptInt(19);
  o.NorthSpots = s.OptInt(20);
  o.SouthSpots = s.OptInt(21);
}

}  // namespace

// Tallies groups and their spots by the sign of the latitude. The equator counts as north, and a
// group without a latitude counts in neither half: latitudes 12, -8 and none with 5, 3 and 2 spots
// give north 1 group and 5 spots, south 1 and 3. The four fields are always set, to 0 if need be.
// Insert does not call this; it stores what the record holds.
void CountHemispheres(ObservationRecord& o) {
  std::int32_t ng = 0, sg = 0, ns = 0, ss = 0;
  for (const GroupRecord& g : o.GroupList) {
    if (!g.Latitude) continue;
    if (*g.Latitude >= 0) {
      ++ng;
      ns += g.Spots;
    } else {
      ++sg;
      ss += g.Spots;
    }
  }
  o.NorthGroups = ng;
  o.SouthGroups = sg;
  o.NorthSpots = ns;
  o.SouthSpots = ss;
}

// The Database owns its connection from construction on, which is why copying is deleted.
Database::~Database() { sqlite3_close_v2(db_); }

namespace {

// "file:PATH?immutable=1" with the characters a URI gives a meaning to
// escaped.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (const char c : path) {
    // The percent sign must be escaped too, or a path that contains "%41" would be read as "A".
    // For example "a?b#1%.db" becomes "file:a%3Fb%231%25.db?immutable=1".
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      uri.push_back('%');
      uri.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
      uri.push_back(kHex[static_cast<unsigned char>(c) & 15]);
    } else {
      uri.push_back(c);
    }
  }
  return uri + "?immutable=1";
}

// Opens `name` with `flags` and prepares it; the handle (also on failure,
// for its message) in `raw`.
bool OpenAndPrepare(const std::string& name, int flags, bool readOnly, sqlite3*& raw,
                    Error& error) {
  // NOMUTEX drops SQLite's own lock on the connection, so one connection must not be used by two
  // threads at the same time.
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Fail(raw, rc, error);
    // Overrides the kind that Fail derived from the code: whatever stopped the opening, the caller
    // sees Open.
    error.Kind = ErrorKind::Open;
    return false;
  }
  // Needed by FullDiskMessage, which tells write errors from other I/O errors by the extended
  // code.
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyMs);

  // Another program creating or migrating the file at the same moment may
  // hold it in ways the busy timeout does not wait for (the change to WAL
  // mode): the steps are tried again until the timeout has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
  for (;;) {
    // Prepare can be run again from its start because it reads the version afresh each time. An
    // earlier attempt may have filled `error` before a later one succeeds, so only the return
    // value tells success.
    if (Prepare(raw, readOnly, error)) return true;
    const int code = sqlite3_errcode(raw) & 0xff;
    // Only busy and locked can pass by waiting; any other failure is returned at once. The
    // deadline is checked after an attempt, so at least one is always made.
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
        std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::unique_ptr<Database> Database::Open(const std::string& path, Mode mode, Error& error) {
  // Create skips these checks, since a missing file is made by SQLite and a zero-length one is a
  // valid empty database to it, which the migrations then fill.
  if (mode != Mode::Create) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        error = {ErrorKind::Missing,
                 "no observation log there (only log add and log import create one)"};
      } else {
        error = {ErrorKind::Open, std::string("cannot be opened: ") + std::strerror(errno)};
      }
      return nullptr;
    }
    // SQLite would accept such a file as an empty database, and Write would go on to create the
    // tables in it. Only regular files are judged by size.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
      error = {ErrorKind::NotALog, "an empty file, not an observation log"};
      return nullptr;
    }
  }
  const bool readOnly = mode == Mode::Read;
  const int flags = readOnly
                        ? SQLITE_OPEN_READONLY
                        : SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* raw = nullptr;
  // The constructor is private, so std::make_unique cannot reach it. From here on the Database
  // closes the handle.
  if (OpenAndPrepare(path, flags, readOnly, raw, error))
    return std::unique_ptr<Database>(new Database(raw));
  // SQLite may hand out a connection even when opening fails, and no Database owns it yet, so it
  // is closed here.
  sqlite3_close_v2(raw);
  raw = nullptr;
  // Only a read gets a second try. NotALog and Newer are judgements on the file's contents, which
  // another way of opening it would not change.
  if (!readOnly || error.Kind == ErrorKind::NotALog || error.Kind == ErrorKind::Newer)
    return nullptr;
  // Reading a log in WAL mode needs its shared-memory file beside it, which
  // a read-only folder (or a full disk) does not let SQLite make. With no
  // write-ahead log waiting to be copied in, the file alone is the whole
  // log, and SQLite reads it as immutable, with no shared memory (as its
  // documentation of WAL mode advises for read-only media).
  struct stat wal {};
  // An immutable database is read without its write-ahead log, so changes waiting there would be
  // missing from the result without notice. In that case the first error stands.
  if (::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) return nullptr;
  // Kept apart so that a failed second try still reports the first error, the one about the
  // ordinary opening. After a successful second try `error` still holds that first failure, so
  // callers judge by the returned pointer.
  Error second;
  // Without SQLITE_OPEN_URI the name would be taken as a plain path that happens to begin with
  // "file:".
  if (OpenAndPrepare(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, true, raw,
                     second)) {
    return std::unique_ptr<Database>(new Database(raw));
  }
  sqlite3_close_v2(raw);
  return nullptr;
}

// Gives 0 when the version cannot be read, as the error is dropped.
std::int32_t Database::Version() const {
  std::int32_t v = 0;
  Error ignored;
  ReadPragmaInt(db_, "PRAGMA user_version", v, ignored);
  return v;
}

// Writes the three tables in parent-to-child order and puts the row ids into the records. It opens
// no transaction: Add and Import call it inside theirs, and a failure halfway, with some rows
// already written, is undone by their rollback.
bool Database::Insert(ObservationRecord& o, bool keepId, Error& error) {
  // The table has the same rule as a CHECK; testing here gives a readable message in place of
  // SQLite's constraint text. An absent seeing is allowed. The other CHECKs, such as the length of
  // the date, are left to SQLite and come back as Invalid.
  if (o.Seeing && (*o.Seeing < 1 || *o.Seeing > 5)) {
    error = {ErrorKind::Invalid, "seeing must be 1 to 5"};
    return false;
  }
  Statement s(db_,
              "INSERT INTO observations (id, date, time, observer, instrument, seeing, k, source,"
              " source_file, source_size, source_sha256, centre_x, centre_y, radius, north, east,"
              " groups, spots, north_groups, south_groups, north_spots, south_spots)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16,"
              " ?17, ?18, ?19, ?20, ?21, ?22)");
  if (!s.Ok()) return Fail(db_, sqlite3_errcode(db_), error);
  // Left unbound, parameter 1 is NULL, and SQLite then picks the id itself because the column is
  // an INTEGER PRIMARY KEY.
  if (keepId) {
    s.Bind(1, o.Id);
  }
  s.Bind(2, o.Date);
  s.Bind(3, o.Time);
  s.Bind(4, o.Observer);
  s.Bind(5, o.Instrument);
  s.Bind(6, o.Seeing);
  s.Bind(7, o.K);
  s.Bind(8, o.Source);
  s.Bind(9, o.SourceFile);
  s.Bind(10, o.SourceSize);
  s.Bind(11, o.SourceSha256);
  s.Bind(12, o.CentreX);
  s.Bind(13, o.CentreY);
  s.Bind(14, o.Radius);
  s.Bind(15, o.North);
  s.Bind(16, o.East);
  s.Bind(17, o.Groups);
  s.Bind(18, o.Spots);
  s.Bind(19, o.NorthGroups);
  s.Bind(20, o.SouthGroups);
  s.Bind(21, o.NorthSpots);
  s.Bind(22, o.SouthSpots);
  int rc = s.Step();
  if (rc != SQLITE_DONE) return Fail(db_, rc, error);
  // Read before any further insert on this connection, which would change it. The groups and
  // features below refer to this id.
  o.Id = sqlite3_last_insert_rowid(db_);

  Statement g(
      db_,
      "INSERT INTO groups (id, observation_id, number, noaa, label, class, latitude,"
      " longitude, cmd, area, spots) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  if (!g.Ok()) return Fail(db_, sqlite3_errcode(db_), error);
  // Groups go in before features, because a feature's (observation_id, group_number) must name an
  // existing group at the moment it is inserted.
  for (GroupRecord& r : o.GroupList) {
    if (keepId) g.Bind(1, r.Id);
    g.Bind(2, o.Id);
    g.Bind(3, r.Number);
    g.Bind(4, r.Noaa);
    g.Bind(5, r.Label);
    g.Bind(6, r.Class);
    g.Bind(7, r.Latitude);
    g.Bind(8, r.Longitude);
    g.Bind(9, r.Cmd);
    g.Bind(10, r.Area);
    g.Bind(11, r.Spots);
    rc = g.Step();
    if (rc != SQLITE_DONE) return Fail(db_, rc, error);
    r.Id = sqlite3_last_insert_rowid(db_);
    g.Reset();
  }

  Statement f(db_,
              "INSERT INTO features (id, observation_id, number, group_number, x, y, latitude,"
              " longitude, cmd, mu, area, umbrae, note)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  if (!f.Ok()) return Fail(db_, sqlite3_errcode(db_), error);
  for (FeatureRecord& r : o.Features) {
    if (keepId) f.Bind(1, r.Id);
    f.Bind(2, o.Id);
    f.Bind(3, r.Number);
    // Group 0 means that the feature belongs to no group. It is stored as NULL, which the foreign
    // key does not check; a stored 0 would need a group of number 0. LoadChildren turns NULL back
    // into 0.
    if (r.Group != 0) f.Bind(4, r.Group);
    f.Bind(5, r.X);
    f.Bind(6, r.Y);
    f.Bind(7, r.Latitude);
    f.Bind(8, r.Longitude);
    f.Bind(9, r.Cmd);
    f.Bind(10, r.Mu);
    f.Bind(11, r.Area);
    f.Bind(12, r.Umbrae);
    f.Bind(13, r.Note);
    rc = f.Step();
    if (rc != SQLITE_DONE) return Fail(db_, rc, error);
    r.Id = sqlite3_last_insert_rowid(db_);
    f.Reset();
  }
  return true;
}

// The search for a duplicate, the removal of the old row and the insert share one write
// transaction, so no other program can add the same source in between, and a failed insert brings
// the old observation back.
bool Database::Add(ObservationRecord& o, bool replace, Error& error) {
  Transaction t(db_);
  if (!t.Begin(error)) return false;
  // An observation without a source hash is never taken for a duplicate, in line with the unique
  // index, which leaves out empty hashes. Two typed records of the same instant can both be
  // stored.
  if (!o.SourceSha256.empty()) {
    Statement s(db_,
                "SELECT id FROM observations WHERE source_sha256 = ?1 AND date = ?2 AND time = ?3");
    s.Bind(1, o.SourceSha256);
    s.Bind(2, o.Date);
    s.Bind(3, o.Time);
    const int rc = s.Step();
    // The unique index allows at most one such row, so a single step is enough.
    if (rc == SQLITE_ROW) {
      const std::int64_t old = s.Int64(0);
      if (!replace) {
        error = {ErrorKind::Duplicate, "this file at this instant is already observation " +
                                           std::to_string(old) + " (--replace to replace it)"};
        return false;
      }
      // The groups and features of the old row go with it through ON DELETE CASCADE. The new row
      // gets an id of SQLite's choice, one above the highest left: with ids 1 to 7, replacing 3
      // gives 8, while replacing 7 gives 7 again.
      Statement d(db_, "DELETE FROM observations WHERE id = ?1");
      d.Bind(1, old);
      const int drc = d.Step();
      if (drc != SQLITE_DONE) return Fail(db_, drc, error);
    } else if (rc != SQLITE_DONE) {
      return Fail(db_, rc, error);
    }
  }
  if (!Insert(o, false, error)) return false;
  return t.Commit(error);
}

bool Database::List(const std::string& from, const std::string& to,
                    std::vector<ObservationRecord>& out, Error& error) {
  // Dates are compared as text, which agrees with the calendar for YYYY-MM-DD. The id as last key
  // keeps the order fixed for observations of the same instant.
  const std::string sql = std::string("SELECT ") + kObservationSelect +
                          " FROM observations WHERE date >= ?1 AND date <= ?2"
                          " ORDER BY date, time, id";
  Statement s(db_, sql.c_str());
  if (!s.Ok()) return Fail(db_, sqlite3_errcode(db_), error);
  s.Bind(1, from);
  // An empty upper bound would match nothing, so it becomes a text that sorts after every real
  // date. An empty lower bound needs no such step, since '' sorts before any date.
  s.Bind(2, to.empty() ? std::string("9999-99-99") : to);
  out.clear();
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    ReadObservation(s, out.emplace_back());
  }
  // The loop also ends on an error. In that case `out` keeps the rows read so far and the result
  // is false.
  return rc == SQLITE_DONE || Fail(db_, rc, error);
}

// Needs o.Id to be set. The lists are emptied first because rows are appended, so a record used
// before does not keep its old children. It takes two queries, and the callers hold a read
// transaction around them.
bool Database::LoadChildren(ObservationRecord& o, Error& error) {
  o.GroupList.clear();
  o.Features.clear();
  {
    Statement s(db_,
                "SELECT id, number, noaa, label, class, latitude, longitude, cmd, area, spots"
                " FROM groups WHERE observation_id = ?1 ORDER BY number");
    s.Bind(1, o.Id);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
      GroupRecord& g = o.GroupList.emplace_back();
      g.Id = s.Int64(0);
      g.Number = s.Int(1);
      g.Noaa = s.OptInt(2);
      g.Label = s.Text(3);
      g.Class = s.Text(4);
      g.Latitude = s.OptDouble(5);
      g.Longitude = s.OptDouble(6);
      g.Cmd = s.OptDouble(7);
      g.Area = s.OptDouble(8);
      g.Spots = s.Int(9);
    }
    if (rc != SQLITE_DONE) return Fail(db_, rc, error);
  }
  Statement s(db_,
              "SELECT id, number, group_number, x, y, latitude, longitude, cmd, mu, area, umbrae,"
              " note FROM features WHERE observation_id = ?1 ORDER BY number");
  s.Bind(1, o.Id);
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    FeatureRecord& f = o.Features.emplace_back();
    f.Id = s.Int64(0);
    f.Number = s.Int(1);
    f.Group = s.OptInt(2).value_or(0);
    f.X = s.OptDouble(3);
    f.Y = s.OptDouble(4);
    f.Latitude = s.OptDouble(5);
    f.Longitude = s.OptDouble(6);
    f.Cmd = s.OptDouble(7);
    f.Mu = s.OptDouble(8);
    f.Area = s.OptDouble(9);
    f.Umbrae = s.OptInt(10);
    f.Note = s.Text(11);
  }
  return rc == SQLITE_DONE || Fail(db_, rc, error);
}

// A plain BEGIN takes no write lock; the view of the file is fixed by the first SELECT, and other
// programs can go on writing meanwhile.
bool Database::Load(std::int64_t id, ObservationRecord& out, Error& error) {
  // One read transaction: the observation and its children as of one moment.
  if (!Exec(db_, "BEGIN", error)) return false;
  const std::string sql =
      std::string("SELECT ") + kObservationSelect + " FROM observations WHERE id = ?1";
  bool ok = false;
  {
    Statement s(db_, sql.c_str());
    s.Bind(1, id);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) {
      ReadObservation(s, out);
      ok = true;
    } else if (rc == SQLITE_DONE) {
      error = {ErrorKind::NotFound, "no observation " + std::to_string(id)};
    } else {
      Fail(db_, rc, error);
    }
  }
  // The first statement has been finalized at the end of its block. One still standing on a row
  // would hold the read view open beyond the COMMIT below.
  if (ok) ok = LoadChildren(out, error);
  // Runs on failure too, so that the connection is not left in a transaction. Nothing was written,
  // so its result does not matter, and the error text has already been copied into `error`.
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return ok;
}

bool Database::Remove(std::int64_t id, Error& error) {
  Transaction t(db_);
  if (!t.Begin(error)) return false;
  Statement s(db_, "DELETE FROM observations WHERE id = ?1");
  s.Bind(1, id);
  const int rc = s.Step();
  if (rc != SQLITE_DONE) return Fail(db_, rc, error);
  // sqlite3_changes counts only rows deleted by the statement itself and not those removed by the
  // cascade: an observation with four groups gives 1. So 0 means that the id does not exist, and
  // the return rolls back an empty transaction.
  if (sqlite3_changes(db_) == 0) {
    error = {ErrorKind::NotFound, "no observation " + std::to_string(id)};
    return false;
  }
  return t.Commit(error);
}

// Reads all the observations first and then the children of each, with two queries per
// observation, all within one read transaction. The first failure stops the loop and leaves the
// later records without children.
bool Database::LoadAll(std::vector<ObservationRecord>& out, Error& error) {
  if (!Exec(db_, "BEGIN", error)) return false;
  out.clear();
  bool ok = true;
  {
    const std::string sql =
        std::string("SELECT ") + kObservationSelect + " FROM observations ORDER BY id";
    Statement s(db_, sql.c_str());
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) ReadObservation(s, out.emplace_back());
    if (rc != SQLITE_DONE) ok = Fail(db_, rc, error);
  }
  for (std::size_t i = 0; ok && i < out.size(); ++i) ok = LoadChildren(out[i], error);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return ok;
}

// The count is taken under the write lock, so the log cannot gain observations between the check
// and the inserts. One record that fails, for instance through an id that occurs twice in the
// list, undoes the whole import.
bool Database::Import(std::vector<ObservationRecord>& list, Error& error) {
  Transaction t(db_);
  if (!t.Begin(error)) return false;
  {
    Statement s(db_, "SELECT count(*) FROM observations");
    const int rc = s.Step();
    if (rc != SQLITE_ROW) return Fail(db_, rc, error);
    if (s.Int64(0) != 0) {
      error = {ErrorKind::NotEmpty, "the log is not empty; import reads into an empty log only"};
      return false;
    }
  }
  for (ObservationRecord& o : list) {
    // With keepId the ids of groups and features are kept as well as those of the observations, so
    // they too must be unique across the whole list.
    if (!Insert(o, true, error)) return false;
  }
  return t.Commit(error);
}

namespace {

// The group positions of a query whose parameters are from (?1), to (?2)
// and an optional filter (?3).
bool ReadPositions(sqlite3* db, const char* sql, const std::string& from, const std::string& to,
                   const std::optional<std::int32_t>& noaa, const std::string* label,
                   std::vector<GroupPosition>& out, Error& error) {
  Statement s(db, sql);
  if (!s.Ok()) return Fail(db, sqlite3_errcode(db), error);
  s.Bind(1, from);
  s.Bind(2, to.empty() ? std::string("9999-99-99") : to);
  // Both filters use parameter 3, so a caller gives at most one of them, and only with a query
  // that contains ?3.
  if (noaa) s.Bind(3, *noaa);
  if (label != nullptr) s.Bind(3, *label);
  out.clear();
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    GroupPosition& p = out.emplace_back();
    p.Observation = s.Int64(0);
    p.Date = s.Text(1);
    p.Time = s.Text(2);
    p.Number = s.Int(3);
    p.Noaa = s.OptInt(4);
    // Read without a NULL check because the shared query already leaves out groups without a
    // latitude. The longitude may still be absent.
    p.Latitude = s.Double(5);
    p.Longitude = s.OptDouble(6);
  }
  return rc == SQLITE_DONE || Fail(db, rc, error);
}

// A macro and not a constant, so that the compiler can join the pieces into one literal with a
// filter in the middle. The text ends in a space, which separates it from the "AND" of a filter.
#define VORLA_POSITIONS_SELECT                                             \
  "SELECT o.id, o.date, o.time, g.number, g.noaa, g.latitude, g.longitude" \
  " FROM observations o JOIN groups g ON g.observation_id = o.id"          \
  " WHERE o.date >= ?1 AND o.date <= ?2 AND g.latitude IS NOT NULL "
#define VORLA_POSITIONS_ORDER " ORDER BY o.date, o.time, o.id, g.number"

}  // namespace

bool Database::GroupPositions(const std::string& from, const std::string& to,
                              std::optional<std::int32_t> noaa, std::vector<GroupPosition>& out,
                              Error& error) {
  // The query with ?3 is chosen exactly when `noaa` has a value, which matches the binding in
  // ReadPositions.
  return ReadPositions(db_,
                       noaa ? VORLA_POSITIONS_SELECT "AND g.noaa = ?3" VORLA_POSITIONS_ORDER
                            : VORLA_POSITIONS_SELECT VORLA_POSITIONS_ORDER,
                       from, to, noaa, nullptr, out, error);
}

bool Database::GroupPositionsByLabel(const std::string& from, const std::string& to,
                                     const std::string& label, std::vector<GroupPosition>& out,
                                     Error& error) {
  // The label is passed by pointer, so an empty one still counts as a filter: it finds the groups
  // stored with an empty label, not all groups.
  return ReadPositions(db_, VORLA_POSITIONS_SELECT "AND g.label = ?3" VORLA_POSITIONS_ORDER, from,
                       to, std::nullopt, &label, out, error);
}

// Only builds the path and creates no folder. With XDG_DATA_HOME set to "data" and HOME to
// "/home/u", the relative value is passed over and the result is
// "/home/u/.local/share/vorla/observations.sqlite".
std::string DefaultLogPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    base = std::string(home) + "/.local/share";
  }
  return base + "/vorla/observations.sqlite";
}

}  // namespace vorla::obslog
