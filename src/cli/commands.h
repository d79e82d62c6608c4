// SPDX-License-Identifier: GPL-3.0-or-later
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
// are opened as given. Returns the exit status: 0 done, 1 a computation
// failed (batch: some row failed), 2 a bad command line or a missing column.
int RunCli(std::span<const std::string> args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::string& directory = {});

}  // namespace vorla::cli
