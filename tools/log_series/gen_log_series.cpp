// SPDX-License-Identifier: GPL-3.0-or-later
// Fills an observation log with a generated series (log_series.h), for the
// README's pictures and the log's benchmark:
//   vorla_gen_log_series LOG.sqlite [--start DATE] [--count N] [--features F] [--seed S]
// Prints the NOAA number of the region seen most often.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "log_series.h"
#include "obslog/database.h"

namespace {

bool Number(const char* text, std::int64_t& v) {
  const std::string_view s(text);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(
        "usage: vorla_gen_log_series LOG.sqlite [--start DATE] [--count N] "
        "[--features F] [--seed S]\n",
        stderr);
    return 2;
  }
  vorla::tools::SeriesOptions options;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    std::int64_t v = 0;
    if (name == "--start") {
      options.Start = argv[i + 1];
      continue;
    }
    if (!Number(argv[i + 1], v)) {
      std::fprintf(stderr, "vorla_gen_log_series: not a number: %s\n", argv[i + 1]);
      return 2;
    }
    if (name == "--count") {
      options.Observations = static_cast<std::int32_t>(v);
    } else if (name == "--features") {
      options.FeaturesPerObservation = static_cast<std::int32_t>(v);
    } else if (name == "--seed") {
      options.Seed = static_cast<std::uint32_t>(v);
    } else {
      std::fprintf(stderr, "vorla_gen_log_series: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  vorla::tools::Series series = vorla::tools::GenerateSeries(options);
  vorla::obslog::Error error;
  auto db = vorla::obslog::Database::Open(argv[1], error);
  if (!db) {
    std::fprintf(stderr, "vorla_gen_log_series: %s: %s\n", argv[1], error.Message.c_str());
    return 2;
  }
  if (!db->Import(series.Observations, error)) {
    std::fprintf(stderr, "vorla_gen_log_series: %s: %s\n", argv[1], error.Message.c_str());
    return 3;
  }
  std::printf("%zu observations; NOAA %d seen most often\n", series.Observations.size(),
              series.LongestNoaa);
  return 0;
}
