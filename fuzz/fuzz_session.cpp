// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's logic driven by any session script: after every event
// the state keeps its invariants and the visible state is valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/vorla_form.h"
#include "cli/session.h"

namespace {

const std::string& WorkDir() {
  static const std::string dir = [] {
    const auto path = std::filesystem::temp_directory_path() / "vorla-fuzz-session";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

void Check(vorla::TVorlaForm& form, std::string_view event) {
  const vorla::CalcState& s = form.State;
  if (s.FlipSign != 1 && s.FlipSign != -1) std::abort();
  if (s.MirrorSign != 1 && s.MirrorSign != -1) std::abort();
  if (s.DateFormat != 'l' && s.DateFormat != 's') std::abort();
  if (s.TableYear != s.Year) std::abort();
  if (s.DataFileName != "vorladata" + std::to_string(s.TableYear) + ".txt") std::abort();
  if (s.Table.DayCount < 0 || s.Table.DayCount > vorla::kYearTableSlots) std::abort();
  if (s.Hour < 0 || s.Hour > 23 || s.Minute < 0 || s.Minute > 59 || s.Second < 0 ||
      s.Second > 59) {
    std::abort();
  }
  const bool noResult = s.SpotLatitude == -999 && s.SpotLongitude == -999;
  if (!noResult && !(s.SpotLatitude >= -90 && s.SpotLatitude <= 90)) std::abort();
  if (!nlohmann::json::accept(vorla::cli::StateJson(form, event))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::filesystem::remove(std::filesystem::path(WorkDir()) / "vorlasettings.dat");
  auto form = std::make_unique<vorla::TVorlaForm>();
  form->Directory = WorkDir();
  form->Today = [] { return std::chrono::year(2001) / 12 / 31; };
  form->FormCreate();
  Check(*form, "start");
  std::string_view script(reinterpret_cast<const char*>(data), size);
  int events = 0;
  while (!script.empty() && events < 64) {
    const std::size_t end = script.find('\n');
    const std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view{} : script.substr(end + 1);
    const vorla::cli::EventResult r = vorla::cli::ApplyEvent(*form, line);
    if (r == vorla::cli::EventResult::Closed) break;
    Check(*form, line);
    ++events;
  }
  return 0;
}
