// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vorla-calc regions: the rows of NOAA Solar Region Summaries, and their
// regions at another instant. Window-free: it needs the SRS reader
// (src/regions), the solar parameters of an instant and the CSV writer,
// no image library.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "regions/rotation.h"
#include "regions/srs.h"

namespace vorla::cli {

// The columns of vorla-calc regions.
inline constexpr const char* kRegionsHeader =
    "file,issued,valid,section,number,latitude,cmd,carrington_longitude,area_msh,class,extent,"
    "spots,mag_type,at,cmd_at,visible";

// vorla-calc regions SRSFILE... [--at DATE TIME]: one row per region and
// section of each file. Year files are looked up in `directory` (empty: the
// working directory) for the solar parameters at --at. Returns 0, or 2 for
// a bad command line or a file that cannot be read (one line on `err`
// naming the file and line; nothing written on `out`).
int RegionsCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                   const std::string& directory);

// Reads the summary of an option such as --regions, writing the one-line
// error "vorla-calc: COMMAND: PATH:LINE: ..." on `err` when it cannot.
bool LoadRegionsOption(const std::string& path, const char* command, regions::SrsReport& out,
                       std::ostream& err);

// --regions SRSFILE of `command` (measure, detect, grid): the summary read
// into `summary` and the file's name into `path`; both left empty without
// the option. kExitUsage with LoadRegionsOption's message when the file
// cannot be read; 0 otherwise.
int ReadRegionsOption(const Arguments& a, const char* command,
                      std::optional<regions::SrsReport>& summary, std::string& path,
                      std::ostream& err);

// The one-line warning "vorla-calc: COMMAND: warning: PATH: the summary of
// ... days before the instant; used all the same" for a summary of another
// day than the instant (regions::SummaryDateNote); empty when it is the
// instant's.
std::string SummaryDateWarning(const regions::SrsReport& report, double julianDate,
                               const std::string& path, const char* command);

}  // namespace vorla::cli
