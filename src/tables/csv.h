// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comma-separated values (RFC 4180) as the calculator reads and writes them.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::tables {

// Appends one field: quoted (quotes doubled) when it holds a comma, a quote,
// a line break, or a leading or trailing blank; as it stands otherwise.
void AppendCsvField(std::string& out, std::string_view field);

// Writes fields one after the other at the end of `out`, a comma before
// every field but the first this writer writes (before that one too when
// `AfterField`: `out` already ends in a field of the record). The
// numbers are written as the calculator writes them (shortest text that
// reads back the same value, C locale).
//
// Example: CsvRow(s).Text("a,b").Number(0.5).Blank().Whole(3) appends
// "\"a,b\",0.5,,3".
class CsvRow {
 public:
  enum class Start : std::uint8_t { NewRecord, AfterField };
  explicit CsvRow(std::string& out, Start start = Start::NewRecord)
      : out_(out), first_(start == Start::NewRecord) {}
  // Any text, quoted as AppendCsvField quotes it.
  CsvRow& Text(std::string_view field);
  // Text that needs no quotes (dates, times, codes, numbers already
  // written), as it stands.
  CsvRow& Plain(std::string_view field);
  CsvRow& Number(double v);
  CsvRow& Whole(std::int64_t v);
  // An empty field.
  CsvRow& Blank() { return Plain({}); }
  // A number, or an empty field when there is none.
  CsvRow& Number(const std::optional<double>& v) { return v ? Number(*v) : Blank(); }
  // The string, after a comma when a field came before: for a field a
  // caller writes itself.
  std::string& Next();

 private:
  std::string& out_;
  bool first_;
};

// Where a record's text leaves off: inside a quoted field or not.
struct CsvScan {
  enum class Where { FieldStart, Unquoted, Quoted, AfterQuote };
  Where At = Where::FieldStart;
  bool InQuotes() const { return At == Where::Quoted; }
};

// Carries the scan over `text`, the next piece of a record.
CsvScan ScanCsv(CsvScan state, std::string_view text);

// Splits the complete text of one record (line breaks inside quoted fields
// included, no line end after it) into its fields. A quote opens a quoted
// field only as the field's first character; "" inside it is one quote; text
// between a closing quote and the next comma is kept as it stands, as is a
// quote inside an unquoted field. `fields` is resized to the record's field
// count; its strings keep their storage from record to record.
void SplitCsvRecord(std::string_view record, std::vector<std::string>& fields);

// Reads records one by one from a stream; lines end with LF or CR LF.
// Blank lines between records are skipped.
class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : in_(in) {}
  // The next record into `fields`; false at the end of the input.
  bool Next(std::vector<std::string>& fields);
  // The last record reached the end of the input inside a quoted field.
  bool Unterminated() const { return unterminated_; }
  // Line number (from 1) of the first line of the last record.
  std::int64_t Line() const { return recordLine_; }
  // The last record's last line ended with a line feed (false when the
  // input ended inside it).
  bool LineEnded() const { return lineEnded_; }

 private:
  std::istream& in_;
  std::string record_;
  std::string line_;
  bool unterminated_ = false;
  bool lineEnded_ = true;
  std::int64_t line_number_ = 0;
  std::int64_t recordLine_ = 0;
};

}  // namespace vorla::tables
