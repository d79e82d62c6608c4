// vorla-calc: the calculator on the command line.

#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/streams.h"

int main(int argc, char** argv) {
  // Standard input and output on their descriptors, so that a failed read
  // or write can be told with its reason.
  vorla::cli::FdStreamBuf input(0);
  vorla::cli::FdStreamBuf output(1);
  std::istream in(&input);
  std::ostream out(&output);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vorla::cli::RunCli(args, in, out, std::cerr);
}
