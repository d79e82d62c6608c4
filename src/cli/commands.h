#pragma once
// The commands of vorla-calc: table, params, spot, batch and session.

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace vorla::cli {

// The usage text of --help.
const char* HelpText();

// Runs vorla-calc with its arguments (without the program name), reading
// standard input from `in`. Year files and the settings file are looked up
// in `directory` (empty: the working directory); FILE and SCRIPT arguments
// are opened as given. Returns the exit status (streams.h): 0 done, 1 a
// computation failed (batch: some row failed), 2 a bad command line, a
// missing column, an input that cannot be read or a session script without
// a known event, 3 the output could not be written (checked after a final
// flush of `out`; one line on `err` says so).
int RunCli(std::span<const std::string> args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::string& directory = {});

}  // namespace vorla::cli
