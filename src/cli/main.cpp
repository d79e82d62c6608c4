// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc: the calculator on the command line. It links no image or Qt
// library: the image commands run in vorla-calc-image (commands.h).

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/image_program.h"
#include "cli/streams.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (argc > 0 && vorla::cli::ProgramFor(args) == vorla::cli::CommandProgram::Image) {
    // fit and detect on PNG photographs need libpng alone.
    if (vorla::cli::ForPngProgram(args)) return vorla::cli::ExecPngProgram(argv);
    return vorla::cli::ExecImageProgram(argv);
  }
  // Standard input and output on their descriptors, so that a failed read
  // or write can be told with its reason.
  vorla::cli::FdStreamBuf input(0);
  vorla::cli::FdStreamBuf output(1);
  std::istream in(&input);
  std::ostream out(&output);
  return vorla::cli::RunCommands(args, in, out, std::cerr, {}, {});
}
