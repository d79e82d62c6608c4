// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc: the calculator on the command line.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "drawing/sheet_files.h"
#include "imaging_qt/image_file.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  vorla::cli::SheetOutput sheets;
  sheets.Write = vorla::drawing::WriteSheetFile;
  sheets.DefaultPaper = vorla::drawing::DefaultPaper;
  return vorla::cli::RunCli(args, std::cin, std::cout, std::cerr, {},
                            vorla::imaging::QtImageIo(), sheets);
}
