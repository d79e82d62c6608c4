// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch run: one measurement per CSV row, each row answered in place.

#include <cstdint>
#include <istream>
#include <ostream>

#include "calc/calculator.h"

namespace vorla::cli {

struct BatchSummary {
  std::int64_t Rows = 0;    // data rows read (and written)
  std::int64_t Failed = 0;  // rows answered with an error
};

// Reads a header row naming the columns date, time, x, y and optionally
// disk, flip, mirror (any order, other columns passed through), then writes
// every input row with the result columns appended. Returns the exit status:
// 0 all rows computed, 1 some row failed (its message in the error column),
// 2 a required column is missing or the input could not be read (one line
// on `err`; nothing on `out` for a missing column), 3 a write to `out`
// failed: the run stops there (nothing on `err`; the caller reports it).
int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, calc::YearCache& cache,
             BatchSummary* summary = nullptr);

}  // namespace vorla::cli
