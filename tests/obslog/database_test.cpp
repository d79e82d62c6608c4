// SPDX-License-Identifier: GPL-3.0-or-later
// The observation log's file: what is stored comes back, duplicates and
// newer files are refused, and a killed writer, concurrent writers and a
// full disk leave a consistent file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "obslog/database.h"
#include "sample_records.h"
#include "test_dir.h"

namespace vorla::obslog {
namespace {

using vorla::obslog::test::SampleObservation;

std::unique_ptr<Database> OpenOrFail(const std::string& path) {
  Error error;
  auto db = Database::Open(path, error);
  EXPECT_TRUE(db) << error.Message;
  return db;
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string result = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return result;
}

TEST(LogDatabase, StoresAndReadsBackEveryField) {
  vorla::test::TempDir dir;
  auto db = OpenOrFail(dir.File("log.sqlite"));
  ASSERT_TRUE(db);
  EXPECT_EQ(db->Version(), kSchemaVersion);
  ObservationRecord a = SampleObservation(1);
  ObservationRecord typed;
  typed.Date = "2024-05-01";
  typed.Time = "07:15:00";
  typed.Groups = 4;
  typed.Spots = 17;  // hemispheric counts unknown: kept unknown
  Error error;
  ASSERT_TRUE(db->Add(a, false, error)) << error.Message;
  ASSERT_TRUE(db->Add(typed, false, error)) << error.Message;
  EXPECT_NE(a.Id, typed.Id);

  ObservationRecord back;
  ASSERT_TRUE(db->Load(a.Id, back, error)) << error.Message;
  EXPECT_EQ(back, a);
  ASSERT_TRUE(db->Load(typed.Id, back, error));
  EXPECT_EQ(back, typed);
  EXPECT_FALSE(back.NorthGroups.has_value());

  // The list is by instant and without children.
  std::vector<ObservationRecord> list;
  ASSERT_TRUE(db->List("", "", list, error));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, typed.Id);
  EXPECT_EQ(list[1].Id, a.Id);
  EXPECT_TRUE(list[1].Features.empty());
  ASSERT_TRUE(db->List("2024-05-02", "2024-05-02", list, error));
  EXPECT_EQ(list.size(), 1u);

  // Deleting takes the groups and features with it (foreign keys on).
  ASSERT_TRUE(db->Remove(a.Id, error));
  EXPECT_FALSE(db->Load(a.Id, back, error));
  EXPECT_EQ(error.Kind, ErrorKind::NotFound);
  EXPECT_FALSE(db->Remove(a.Id, error));
  EXPECT_EQ(error.Kind, ErrorKind::NotFound);
  std::vector<GroupPosition> groups;
  ASSERT_TRUE(db->GroupPositions("", "", std::nullopt, groups, error));
  EXPECT_TRUE(groups.empty());
}

TEST(LogDatabase, RefusesTheSameFileAtTheSameInstantUnlessReplacing) {
  vorla::test::TempDir dir;
  auto db = OpenOrFail(dir.File("log.sqlite"));
  ASSERT_TRUE(db);
  ObservationRecord a = SampleObservation(2);
  Error error;
  ASSERT_TRUE(db->Add(a, false, error));
  ObservationRecord again = SampleObservation(2, 1, 1);
  EXPECT_FALSE(db->Add(again, false, error));
  EXPECT_EQ(error.Kind, ErrorKind::Duplicate);
  EXPECT_NE(error.Message.find(std::to_string(a.Id)), std::string::npos) << error.Message;
  // Another instant of the same file is another observation.
  ObservationRecord later = SampleObservation(2, 1, 1);
  later.Time = "23:59:59";
  EXPECT_TRUE(db->Add(later, false, error)) << error.Message;

  ASSERT_TRUE(db->Add(again, true, error)) << error.Message;
  std::vector<ObservationRecord> all;
  ASSERT_TRUE(db->LoadAll(all, error));
  ASSERT_EQ(all.size(), 2u);
  ObservationRecord replaced;
  ASSERT_TRUE(db->Load(again.Id, replaced, error));
  EXPECT_EQ(replaced.Features.size(), 1u);
  EXPECT_FALSE(db->Load(a.Id, replaced, error));
}

TEST(LogDatabase, RefusesInvalidRecordsWithNothingStored) {
  vorla::test::TempDir dir;
  auto db = OpenOrFail(dir.File("log.sqlite"));
  ASSERT_TRUE(db);
  Error error;
  ObservationRecord bad = SampleObservation(3);
  bad.Seeing = 6;
  EXPECT_FALSE(db->Add(bad, false, error));
  EXPECT_EQ(error.Kind, ErrorKind::Invalid);
  // A feature in a group that is not there: the whole observation is refused.
  ObservationRecord orphan = SampleObservation(3);
  orphan.Features.back().Group = 99;
  EXPECT_FALSE(db->Add(orphan, false, error));
  std::vector<ObservationRecord> all;
  ASSERT_TRUE(db->LoadAll(all, error));
  EXPECT_TRUE(all.empty());
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The move to schema version 2 makes the observations table anew (for the
// source "drawing"): every observation keeps its groups and features, which
// foreign keys would delete with the old table. A file marked version 1
// goes through the move again.
TEST(LogDatabase, MigrationKeepsGroupsAndFeaturesAndTakesDrawings) {
  vorla::test::TempDir dir;
  const std::string path = dir.File("log.sqlite");
  ObservationRecord a = SampleObservation(2);
  ASSERT_FALSE(a.GroupList.empty());
  ASSERT_FALSE(a.Features.empty());
  ObservationRecord before;
  {
    auto db = OpenOrFail(path);
    ASSERT_TRUE(db);
    Error error;
    ASSERT_TRUE(db->Add(a, false, error)) << error.Message;
    ASSERT_TRUE(db->Load(a.Id, before, error)) << error.Message;
    ASSERT_EQ(sqlite3_exec(db->Handle(), "PRAGMA user_version=1", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  auto db = OpenOrFail(path);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->Version(), kSchemaVersion);
  Error error;
  ObservationRecord back;
  ASSERT_TRUE(db->Load(a.Id, back, error)) << error.Message;
  EXPECT_EQ(back.GroupList.size(), before.GroupList.size());
  EXPECT_EQ(back.Features.size(), before.Features.size());
  EXPECT_TRUE(back == before);
  ObservationRecord drawing = SampleObservation(3);
  drawing.Source = kSourceDrawing;
  ASSERT_TRUE(db->Add(drawing, false, error)) << error.Message;
  ASSERT_TRUE(db->Load(drawing.Id, back, error)) << error.Message;
  EXPECT_EQ(back.Source, kSourceDrawing);
  db.reset();
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

TEST(LogDatabase, RefusesANewerSchemaAndOtherFilesLeavingThemUnchanged) {
  vorla::test::TempDir dir;
  const std::string path = dir.File("log.sqlite");
  {
    auto db = OpenOrFail(path);
    ASSERT_TRUE(db);
    ObservationRecord a = SampleObservation(4);
    Error error;
    ASSERT_TRUE(db->Add(a, false, error));
    // What a program of schema version 3 would leave.
    ASSERT_EQ(sqlite3_exec(db->Handle(), "PRAGMA user_version=3", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  const std::string before = ReadBytes(path);
  ASSERT_FALSE(before.empty());
  Error error;
  EXPECT_FALSE(Database::Open(path, error));
  EXPECT_EQ(error.Kind, ErrorKind::Newer);
  EXPECT_NE(error.Message.find("version 3"), std::string::npos) << error.Message;
  EXPECT_EQ(ReadBytes(path), before);

  // A text file and another program's SQLite file are not logs.
  dir.Write("notes.txt", "2024-05-01,4,17\n");
  EXPECT_FALSE(Database::Open(dir.File("notes.txt"), error));
  EXPECT_EQ(error.Kind, ErrorKind::NotALog);
  EXPECT_EQ(dir.Read("notes.txt"), "2024-05-01,4,17\n");
  sqlite3* other = nullptr;
  sqlite3_open(dir.File("other.sqlite").c_str(), &other);
  sqlite3_exec(other, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const std::string otherBefore = ReadBytes(dir.File("other.sqlite"));
  EXPECT_FALSE(Database::Open(dir.File("other.sqlite"), error));
  EXPECT_EQ(error.Kind, ErrorKind::NotALog);
  EXPECT_EQ(ReadBytes(dir.File("other.sqlite")), otherBefore);
}

// The observations a killed writer adds: big enough to be caught mid-way.
ObservationRecord KillSample(int i) { return SampleObservation(i, 20, 25); }

TEST(LogDatabase, KilledWriterLeavesEachObservationWhollyThereOrAbsent) {
  constexpr int kRuns = 20;
  vorla::test::TempDir dir;
  const std::string path = dir.File("log.sqlite");
  OpenOrFail(path);
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> delayUs(0, 8000);
  int tag = 0;
  for (int run = 0; run < kRuns; ++run) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int first = tag;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      Error error;
      auto db = Database::Open(path, error);
      if (!db) _exit(2);
      // Tell the parent each observation is in; it kills after the first.
      for (int i = first;; ++i) {
        ObservationRecord o = KillSample(i);
        if (!db->Add(o, false, error)) _exit(3);
        const char done = 'w';
        if (write(report[1], &done, 1) != 1) _exit(1);
      }
    }
    close(report[1]);
    char done = 0;
    ASSERT_EQ(read(report[0], &done, 1), 1) << "run " << run << ": the writer never wrote";
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": the writer ended by itself";
    int reported = 1;
    while (read(report[0], &done, 1) == 1) ++reported;
    close(report[0]);

    ASSERT_EQ(IntegrityCheck(path), "ok") << "run " << run;
    auto db = OpenOrFail(path);
    ASSERT_TRUE(db);
    std::vector<ObservationRecord> all;
    Error error;
    ASSERT_TRUE(db->LoadAll(all, error)) << error.Message;
    // Every observation reported is there; one more may be; each is whole.
    const int added = static_cast<int>(all.size()) - first;
    ASSERT_GE(added, reported) << "run " << run;
    ASSERT_LE(added, reported + 1) << "run " << run;
    for (int i = first; i < first + added; ++i) {
      ObservationRecord expected = KillSample(i);
      ObservationRecord& got = all[static_cast<std::size_t>(i)];
      expected.Id = got.Id;
      for (std::size_t g = 0; g < got.GroupList.size() && g < expected.GroupList.size(); ++g) {
        expected.GroupList[g].Id = got.GroupList[g].Id;
      }
      for (std::size_t f = 0; f < got.Features.size() && f < expected.Features.size(); ++f) {
        expected.Features[f].Id = got.Features[f].Id;
      }
      ASSERT_EQ(got, expected) << "run " << run << ", observation " << i;
    }
    tag = first + added;
  }
}

TEST(LogDatabase, FourProcessesAddingAtOnceAllSucceed) {
  constexpr int kWriters = 4;
  constexpr int kEach = 50;
  vorla::test::TempDir dir;
  // The file does not exist yet: the writers also race to create it.
  const std::string path = dir.File("log.sqlite");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(4);  // waits for the pipe's close
      Error error;
      auto db = Database::Open(path, error);
      if (!db) {
        fprintf(stderr, "writer %d: %s\n", w, error.Message.c_str());
        _exit(2);
      }
      for (int i = 0; i < kEach; ++i) {
        ObservationRecord o = SampleObservation(w * 1000 + i, 2, 3);
        if (!db->Add(o, false, error)) _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // all start together
  for (const pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  auto db = OpenOrFail(path);
  ASSERT_TRUE(db);
  std::vector<ObservationRecord> all;
  Error error;
  ASSERT_TRUE(db->LoadAll(all, error));
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kWriters * kEach));
  EXPECT_EQ(IntegrityCheck(path), "ok");
}

TEST(LogDatabase, FullDiskLeavesTheLogAsBefore) {
  vorla::test::TempDir dir;
  const std::string path = dir.File("log.sqlite");
  std::vector<ObservationRecord> before;
  {
    auto db = OpenOrFail(path);
    ASSERT_TRUE(db);
    Error error;
    for (int i = 0; i < 3; ++i) {
      ObservationRecord o = SampleObservation(i);
      ASSERT_TRUE(db->Add(o, false, error));
    }
    ASSERT_TRUE(db->LoadAll(before, error));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow past 48 KiB: the write-ahead log cannot hold the
    // big observation.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{48 * 1024, 48 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(5);
    Error error;
    auto db = Database::Open(path, error);
    if (!db) _exit(2);
    ObservationRecord big = SampleObservation(99, 40, 50);
    if (db->Add(big, false, error)) _exit(0);
    _exit(error.Kind == ErrorKind::Write ? 3 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(IntegrityCheck(path), "ok");
  auto db = OpenOrFail(path);
  ASSERT_TRUE(db);
  std::vector<ObservationRecord> after;
  Error error;
  ASSERT_TRUE(db->LoadAll(after, error));
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace vorla::obslog
