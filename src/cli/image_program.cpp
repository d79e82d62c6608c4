// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/image_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "cli/streams.h"

#ifndef VORLA_LIBEXEC_FROM_BIN
#define VORLA_LIBEXEC_FROM_BIN "../libexec/vorla"
#endif

namespace vorla::cli {

namespace {

constexpr const char* kImageProgram = "vorla-calc-image";
constexpr const char* kPngProgram = "vorla-calc-png";

// The folder of this process's executable, from /proc/self/exe; empty when
// it cannot be read.
std::string ExecutableFolder() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return exe.substr(0, slash == 0 ? 1 : slash);
}

// Replaces this process with the first of `programs` found beside this
// program's executable or in the installation's libexec folder.
int ExecFirstOf(char** argv, std::initializer_list<const char*> programs) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "vorla-calc: cannot find the image program %s: %s\n", kImageProgram,
                 "the program's own path is unknown");
    return kExitUsage;
  }
  int error = 0;
  std::string last;
  for (const char* program : programs) {
    const std::string beside = folder + '/' + program;
    const std::string installed = folder + "/" VORLA_LIBEXEC_FROM_BIN "/" + program;
    for (const std::string* path : {&beside, &installed}) {
      ::execv(path->c_str(), argv);
      // Not there: try the next place; any other failure is the one to tell.
      if (error == 0 || errno != ENOENT) error = errno;
    }
    last = installed;
  }
  std::fprintf(stderr, "vorla-calc: cannot run the image program %s: %s\n", last.c_str(),
               std::strerror(error));
  return kExitUsage;
}

}  // namespace

int ExecImageProgram(char** argv) { return ExecFirstOf(argv, {kImageProgram}); }

int ExecPngProgram(char** argv) { return ExecFirstOf(argv, {kPngProgram, kImageProgram}); }

}  // namespace vorla::cli
