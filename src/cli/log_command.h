// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vorla-calc log: the observation log on the command line (add, list,
// show, delete, export, import, report, plot).

#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "imaging/image_io.h"
#include "obslog/plot.h"

namespace vorla::cli {

// How `log plot` writes its picture; the program gives Qt's painter
// (src/drawing). Without it `log plot` stops with exit status 2.
struct LogPlotOutput {
  std::function<bool(const obslog::Plot& plot, const std::string& path, std::string& error)> Write;
};

// Runs `vorla-calc log ARGS...` (`args` without "log"). Year files are
// looked up in `directory` (empty: the working directory). Returns the exit
// status: 0 done; 1 refused (the same file at the same instant already
// stored, no such observation, an import into a log that is not empty);
// 2 a bad command line, an input or log that cannot be read (also a log of
// a newer program), or a plot not written; 3 the log or the output could
// not be written (a full disk): the log is as before.
// `images` reads the images of `log add IMAGE` (without it they are refused
// with exit status 2).
int RunLog(std::span<const std::string> args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::string& directory = {}, const LogPlotOutput& plots = {},
           const imaging::ImageIo& images = {});

}  // namespace vorla::cli
