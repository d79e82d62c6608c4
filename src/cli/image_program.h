// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting the image program vorla-calc-image (or, for fit and detect,
// the PNG program vorla-calc-png) in place of vorla-calc.

namespace vorla::cli {

// Replaces this process with the image program, given the same argument
// vector, so that standard input, output and error, the exit status and any
// signal are the image program's own. It is looked for beside this
// program's executable (the build tree) and then in the libexec folder of
// the installation this program belongs to (found from the executable's
// own path, never from PATH or the environment). Returns only when neither
// could be started, after a one-line message on standard error; the value
// is the exit status to end with (2).
int ExecImageProgram(char** argv);

// The same for the words ForPngProgram (commands.h) takes: first the PNG
// program vorla-calc-png (see png_main.cpp), which hands over to the image
// program whatever it cannot read itself; the image program when the PNG
// program is not there.
int ExecPngProgram(char** argv);

}  // namespace vorla::cli
