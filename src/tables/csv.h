// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comma-separated values (RFC 4180) as the calculator reads and writes them.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::tables {

// Appends one field: quoted (quotes doubled) when it holds a comma, a quote,
// a line break, or a leading or trailing blank; as it stands otherwise.
void AppendCsvField(std::string& out, std::string_view field);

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
