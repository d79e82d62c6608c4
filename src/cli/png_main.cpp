// SPDX-License-Identifier: GPL-3.0-or-later
// vorla-calc-png: vorla-calc's fit and detect on PNG photographs, the most
// common input, in a program that links libpng and no Qt, FITS or JPEG 2000
// library, so that it starts in a few milliseconds instead of the tens the
// dynamic loader spends on those. Whatever it does not read itself (another
// kind of file, a PNG that the direct reader leaves to the general one, a
// missing file) and --overlay (drawn with QtGui) it hands to the image
// program vorla-calc-image with the same words: its output and messages are
// held until the command ends, so nothing is written twice.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/image_program.h"
#include "cli/streams.h"
#include "imaging/png_reader.h"

namespace {

// Replaces this process with the image program, given this process's own
// words (from /proc/self/cmdline). When it cannot be run, ends this
// process after its one-line message, with nothing else written.
[[noreturn]] void HandOver() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> words;
  std::string word;
  while (std::getline(file, word, '\0')) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::_Exit(vorla::cli::ExecImageProgram(argv.data()));
}

// A PNG the direct reader takes, or a damaged one refused with its reason;
// anything else goes to the image program.
bool LoadPng(const std::string& path, vorla::imaging::LoadedImage& out, std::string& reason) {
  if (std::FILE* f = std::fopen(path.c_str(), "rbe")) {
    std::string damage;
    const bool done =
        vorla::imaging::ReadPngDirect(f, out.Image, out.WantColour ? &out.Rgb : nullptr, &damage);
    std::fclose(f);
    if (done) {
      out.IsFits = false;
      out.IsJpeg2000 = false;
      out.Header = {};
      return true;
    }
    if (!damage.empty()) {  // no other reader would take it
      reason = damage;
      return false;
    }
  }
  HandOver();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  bool mine = !args.empty() && (args[0] == "fit" || args[0] == "detect");
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--overlay") mine = false;
  }
  if (!mine) return vorla::cli::ExecImageProgram(argv);

  vorla::imaging::ImageIo io;
  io.Load = &LoadPng;
  std::istringstream in;  // fit and detect read no input
  std::ostringstream out, err;
  const int status = vorla::cli::RunCli(args, in, out, err, {}, io, {});
  vorla::cli::FdStreamBuf output(1);
  std::ostream real(&output);
  real << out.str();
  real.flush();
  std::cerr << err.str();
  return vorla::cli::FinishOutput(real, std::cerr, status);
}
