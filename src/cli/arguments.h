// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of one vorla-calc command: positional words and options.

#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calc/calculator.h"

namespace vorla::cli {

// The command line of one command: positional arguments and options.
struct Arguments {
  std::vector<std::string_view> Positional;
  std::vector<std::pair<std::string_view, std::string_view>> Options;  // name, value
};

// A word that is an option: "--name" or "-x", but not "-" and not a negative
// number such as "-20.5" (coordinates are often negative).
bool IsOption(std::string_view word);

// Splits `args` into positional words and options; `valued` names the
// options that take a value ("--disk D" or "--disk=D"). False with a message
// for an unknown option or a missing value.
bool SplitArguments(std::span<const std::string> args,
                    std::initializer_list<std::string_view> flags,
                    std::initializer_list<std::string_view> valued, Arguments& out,
                    std::string& message);

// The value of the last `name` option given, or nullptr.
const std::string_view* FindOption(const Arguments& a, std::string_view name);

// Writes "vorla-calc: MESSAGE (see vorla-calc --help)" and returns 2.
int Usage(std::ostream& err, std::string_view message);

}  // namespace vorla::cli
