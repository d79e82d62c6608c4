// SPDX-License-Identifier: GPL-3.0-or-later
// The one writer of CSV rows: commas between fields, quotes where RFC 4180
// needs them, numbers as the calculator writes them, whatever the locale.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "locale_guard.h"
#include "tables/csv.h"

namespace vorla::tables {
namespace {

// Reference: RFC 4180, section 2 (fields with commas, quotes or line
// breaks are quoted, quotes doubled); the numbers' shortest round-trip text.
TEST(CsvRow, FieldsAsTheReaderReadsThemBack) {
  test::LocaleGuard german("de_DE.UTF-8");
  std::string out;
  CsvRow(out).Text("a,b").Number(0.5).Blank().Whole(-3).Plain("2014-03-29").Text("say \"hi\"");
  EXPECT_EQ(out, "\"a,b\",0.5,,-3,2014-03-29,\"say \"\"hi\"\"\"");
  std::vector<std::string> fields;
  SplitCsvRecord(out, fields);
  EXPECT_EQ(fields, (std::vector<std::string>{"a,b", "0.5", "", "-3", "2014-03-29", "say \"hi\""}));
}

TEST(CsvRow, StartsAfterAFieldOrAtTheRecord) {
  const struct {
    CsvRow::Start start;
    const char* expected;
  } cases[] = {{CsvRow::Start::NewRecord, "x1,,2.25"}, {CsvRow::Start::AfterField, "x,1,,2.25"}};
  for (const auto& c : cases) {
    std::string out = "x";
    CsvRow(out, c.start).Whole(1).Number(std::optional<double>()).Number(std::optional(2.25));
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace vorla::tables
