// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command on any CSV: every data row in gives one row out, and the
// exit status says what happened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/csv.h"

namespace {

const std::string& EmptyDir() {
  static const std::string dir = [] {
    const auto path = std::filesystem::temp_directory_path() / "vorla-fuzz-batch";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return dir;
}

std::int64_t Records(const std::string& text) {
  std::istringstream in(text);
  vorla::cli::CsvReader reader(in);
  std::vector<std::string> fields;
  std::int64_t n = 0;
  while (reader.Next(fields)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  std::ostringstream out, err;
  vorla::cli::YearCache cache(EmptyDir());
  vorla::cli::BatchSummary summary;
  const int status = vorla::cli::RunBatch(in, out, err, cache, &summary);
  const std::int64_t inputRows = Records(input) - 1;  // less the header
  if (status == 2) {
    // A missing column: one message, nothing written.
    if (!out.str().empty() || err.str().empty()) std::abort();
    return 0;
  }
  if (status != 0 && status != 1) std::abort();
  if ((status == 1) != (summary.Failed > 0)) std::abort();
  if (summary.Rows != inputRows) std::abort();
  if (Records(out.str()) - 1 != summary.Rows) std::abort();
  return 0;
}
