// SPDX-License-Identifier: GPL-3.0-or-later
// RunCli: every command of vorla-calc, the image commands included, as the
// image program (vorla-calc-image) and the tests run them.

#include "cli/commands.h"
#include "cli/detect_command.h"
#include "cli/image_commands.h"

namespace vorla::cli {

int RunCli(std::span<const std::string> args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::string& directory, const imaging::ImageIo& images,
           const SheetOutput& sheets) {
  ImageCommands image;
  image.Run = [&images](std::string_view command, std::span<const std::string> rest,
                        std::ostream& o, std::ostream& e, const std::string& dir) {
    if (command == "fit") return FitCommand(rest, o, e, dir, images);
    if (command == "detect") return DetectCommand(rest, o, e, dir, images);
    return MeasureCommand(rest, o, e, dir, images);
  };
  return RunCommands(args, in, out, err, directory, image, sheets);
}

}  // namespace vorla::cli
