// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid/sheet_settings.h"

#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

namespace vorla {

namespace {

// A text value on one line: line breaks become spaces.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

bool Flag(std::string_view value, bool& out) {
  if (value == "0" || value == "1") {
    out = value == "1";
    return true;
  }
  return false;
}

std::string PathIn(const std::string& directory) {
  if (directory.empty()) return kSheetSettingsFileName;
  return directory + (directory.back() == '/' ? "" : "/") + kSheetSettingsFileName;
}

}  // namespace

SheetSettings ParseSheetSettings(std::string_view text) {
  SheetSettings s;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (key == "step") {
      if (value == "5") s.StepDeg = 5;
      if (value == "10") s.StepDeg = 10;
      if (value == "15") s.StepDeg = 15;
    } else if (key == "page") {
      if (value == "a4") s.Paper = PaperSize::A4;
      if (value == "letter") s.Paper = PaperSize::Letter;
    } else if (key == "equator") {
      Flag(value, s.EquatorOnBlank);
    } else if (key == "carrington") {
      Flag(value, s.CarringtonLabels);
    } else if (key == "back") {
      Flag(value, s.PrintOnBack);
    } else if (key == "observer") {
      s.Observer = std::string(value);
    } else if (key == "instrument") {
      s.Instrument = std::string(value);
    } else if (key == "folder") {
      s.Folder = std::string(value);
    }
  }
  return s;
}

std::string FormatSheetSettings(const SheetSettings& s) {
  std::string out;
  out += "step " + std::to_string(s.StepDeg) + '\n';
  if (s.Paper) out += *s.Paper == PaperSize::Letter ? "page letter\n" : "page a4\n";
  out += s.EquatorOnBlank ? "equator 1\n" : "equator 0\n";
  out += s.CarringtonLabels ? "carrington 1\n" : "carrington 0\n";
  out += s.PrintOnBack ? "back 1\n" : "back 0\n";
  out += "observer " + OneLine(s.Observer) + '\n';
  out += "instrument " + OneLine(s.Instrument) + '\n';
  out += "folder " + OneLine(s.Folder) + '\n';
  return out;
}

SheetSettings ReadSheetSettings(const std::string& directory) {
  std::ifstream in(PathIn(directory), std::ios::binary);
  if (!in.is_open()) return SheetSettings{};
  // The file is a few lines; anything past 64 KiB is not ours.
  std::string text;
  text.resize(64 * 1024);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseSheetSettings(text);
}

bool WriteSheetSettings(const std::string& directory, const SheetSettings& settings) {
  return WriteFileAtomically(PathIn(directory), FormatSheetSettings(settings));
}

}  // namespace vorla
