// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command on any CSV, with a year file of the input's own for 2030
// (fuzz_files.h: "year file %% sheet" or a sheet alone): every data row in
// gives one row out, and the exit status says what happened (an input
// refused for a row cut short keeps the rows before it).
//
// The year tables stay loaded from one input to the next (as in a long
// batch run); only 2030, whose file each input brings, is loaded again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch.h"
#include "fuzz_files.h"
#include "tables/csv.h"

namespace {

constexpr std::int32_t kFileYear = 2030;

std::int64_t Records(std::istream& in) {
  vorla::tables::CsvReader reader(in);
  std::vector<std::string> fields;
  std::int64_t n = 0;
  while (reader.Next(fields)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = vorla::fuzz::WorkDir("batch");
  static vorla::calc::YearCache cache(dir);
  const auto parts =
      vorla::fuzz::SplitParts(std::string_view(reinterpret_cast<const char*>(data), size), 2);
  using Text = std::optional<std::string_view>;
  vorla::fuzz::PutFile(dir + "/vorladata" + std::to_string(kFileYear) + ".txt",
                       parts.size() == 2 ? Text(parts[0]) : Text());
  cache.Forget(kFileYear);

  const std::string sheet(parts.back());
  std::istringstream in(sheet);
  std::ostringstream out, err;
  vorla::cli::BatchSummary summary;
  const int status = vorla::cli::RunBatch(in, out, err, cache, &summary);
  if (status == 2) {
    // One message. A missing column: nothing written; a last row or a
    // year file cut short: the rows before it.
    if (err.str().empty()) std::abort();
    if (!out.str().empty()) {
      std::istringstream written(out.str());
      if (Records(written) - 1 >= summary.Rows) std::abort();  // less the header
    }
    return 0;
  }
  if (status != 0 && status != 1) std::abort();
  if ((status == 1) != (summary.Failed > 0)) std::abort();
  std::istringstream again(sheet);
  if (summary.Rows != Records(again) - 1) std::abort();  // less the header
  std::istringstream written(out.str());
  if (Records(written) - 1 != summary.Rows) std::abort();
  return 0;
}
