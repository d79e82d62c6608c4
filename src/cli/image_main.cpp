// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc-image: the commands of vorla-calc that read images or draw
// with Qt (fit, measure, grid), which vorla-calc starts in its own place
// with the same words (see commands.h). It runs every command alike.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/streams.h"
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
  vorla::cli::SheetOutput sheets;
  sheets.Write = vorla::drawing::WriteSheetFile;
  sheets.DefaultPaper = vorla::drawing::DefaultPaper;
  return vorla::cli::RunCli(args, in, out, std::cerr, {}, vorla::imaging::QtImageIo(), sheets);
}
