// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc-image: the commands of vorla-calc that read images or draw
// with Qt (fit, measure, detect, grid, log), which vorla-calc starts in its
// own place with the same words (see commands.h). It runs every command
// alike.

#include <algorithm>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/log_command.h"
#include "cli/streams.h"
#include "drawing/log_plot.h"
#include "drawing/sheet_files.h"
#include "imaging_qt/image_file.h"

int main(int argc, char** argv) {
  // Standard input and output on their descriptors, so that a failed read
  // or write can be told with its reason.
  vorla::cli::FdStreamBuf input(0);
  vorla::cli::FdStreamBuf output(1);
  std::istream in(&input);
  std::ostream out(&output);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The observation log (its help is part of --help).
  if (!args.empty() && args[0] == "log" &&
      std::none_of(args.begin(), args.end(), [](const std::string& w) {
        return w == "-h" || w == "--help" || w == "-v" || w == "--version";
      })) {
    vorla::cli::LogPlotOutput plots;
    plots.Write = vorla::drawing::WriteLogPlot;
    return vorla::cli::RunLog(std::span(args).subspan(1), in, out, std::cerr, {}, plots,
                              vorla::imaging_qt::QtImageIo());
  }
  vorla::cli::SheetOutput sheets;
  sheets.Write = vorla::drawing::WriteSheetFile;
  sheets.DefaultPaper = vorla::drawing::DefaultPaper;
  return vorla::cli::RunCli(args, in, out, std::cerr, {}, vorla::imaging_qt::QtImageIo(), sheets);
}
