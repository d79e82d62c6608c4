// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Solar Region Summary (SRS) of the space weather forecasters, the daily
// text product YYYYMMDDSRS.txt of every era: the upper-case files of the
// 1990s, the mixed-case files from October 2000, region numbers printed with
// four digits after they passed 9999, "Corrected Copy" headers and comment
// sections after the tables. No Qt.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorla::regions {

// The three tables of a summary.
enum class SrsSection {
  Spotted,    // I.  Regions with Sunspots
  Plage,      // IA. H-alpha Plages without Spots
  Returning,  // II. Regions Due to Return
};

// "I", "IA" or "II".
const char* SectionName(SrsSection section);

// One row of a table. Fields a section does not have are left out.
struct SrsRegion {
  SrsSection Section = SrsSection::Spotted;
  std::int32_t Number = 0;                  // the full region number (10000 and up after the wrap)
  double LatitudeDeg = 0;                   // north positive
  std::optional<double> CmdDeg;             // central-meridian distance, west positive (I, IA)
  std::int32_t CarringtonLongitudeDeg = 0;  // Lo, degrees 0..360
  std::optional<std::int32_t> AreaMsh;      // millionths of the hemisphere (I)
  std::string McIntosh;                     // McIntosh class such as "Dkc" (I)
  std::optional<std::int32_t> ExtentDeg;    // longitudinal extent LL (I)
  std::optional<std::int32_t> Spots;        // spot count NN (I)
  std::string MagneticType;                 // such as "Beta-Gamma" (I)
  std::int32_t Line = 0;                    // line of the file, from 1
};

struct SrsReport {
  // The issue date and time (UT).
  std::int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
  bool Corrected = false;  // a "Corrected Copy"
  std::vector<SrsRegion> Regions;

  // The instant the locations are valid at: 24:00 UT of the day before the
  // issue date, which is 00:00 UT of the issue date, as a Julian date.
  double ValidJulianDate() const;
  // "YYYY-MM-DD HH:MM:SS" of that instant.
  std::string ValidText() const;
  // "YYYY-MM-DD HH:MM:SS" of the issue.
  std::string IssuedText() const;
};

// Why a text is not a summary: the line (from 1; 0 when the fault is not on
// one line, such as a missing issue date) and a message.
struct SrsError {
  std::int32_t Line = 0;
  std::string Message;
};

// The bound of an SRS file read from disk: real files have a few kilobytes.
inline constexpr std::size_t kSrsFileByteLimit = 1 << 20;

// The summary in `text`. The issue date comes from the ":Issued:" line, or
// else from the "SRS Number ... Issued at HHMMZ on DD Mon YYYY" line. Each
// table is read row by row after its heading (a table saying "None" is
// empty); the locations' day in the headings must be the day before the
// issue date. Text after section II (comments, "III. Comments") is passed
// over. False with the line and a message on anything else.
bool ParseSrs(std::string_view text, SrsReport& out, SrsError& error);

// A summary further than this from the instant it is used at is another
// day's: the window asks before using it, the commands warn.
inline constexpr double kSummaryDaysApart = 1.0;

// Days from the summary's valid instant to the Julian date (positive: the
// instant is later).
double SummaryDaysTo(const SrsReport& report, double julianDate);

// "the summary of YYYY-MM-DD is N days before the instant" (or "after"),
// N with one decimal, when the summary lies more than kSummaryDaysApart from
// the Julian date; empty otherwise.
std::string SummaryDateNote(const SrsReport& report, double julianDate);

// The file at `path` read (regular files only, up to kSrsFileByteLimit) and
// parsed. False with a one-line message "PATH:LINE: ..." (or "PATH: ...").
bool ReadSrsFile(const std::string& path, SrsReport& out, std::string& message);

// The full region number of a number printed in a summary issued on the
// given date. Numbers passed 9999 on 2002 June 14 and have been printed with
// their last four digits since, as the forecasters announced in the
// summaries of that month. Before that date the printed number is the
// number; from it on, the number is the one of printed + 10000 k (k >= 0)
// nearest to the count expected at the issue date, 10000 on the wrap day
// growing by the mean rate of 2002-2014 (179 numbers a year). A region in a
// summary is at most a few rotations old, so the choice is right while the
// true count stays within 5000 of that line (it has stayed within a few
// hundred). Five-digit printed numbers are taken as they stand.
std::int32_t FullRegionNumber(std::int32_t printed, std::int32_t year, std::int32_t month,
                              std::int32_t day);

}  // namespace vorla::regions
