// SPDX-License-Identifier: GPL-3.0-or-later
// The observation log at the scale of a lifetime: a file of 10,000
// generated observations with 50 features each (500,000), filled once; then
// a month listed (the query, and the whole `vorla-calc log list` command)
// and the butterfly diagram of everything drawn into PNG and SVG.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/log_command.h"
#include "drawing/log_plot.h"
#include "log_series.h"
#include "obslog/database.h"
#include "obslog/plot.h"

namespace {

constexpr int kObservations = 10000;
constexpr int kFeaturesEach = 50;

// The file, made once for all benchmarks and removed at the end.
class LifetimeLog {
 public:
  LifetimeLog() {
    dir_ = std::filesystem::temp_directory_path() / "vorla-log-bench";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "lifetime.sqlite").string();
    vorla::tools::SeriesOptions options;
    options.Start = "1996-05-01";
    options.Observations = kObservations;
    options.FeaturesPerObservation = kFeaturesEach;
    const auto t0 = std::chrono::steady_clock::now();
    vorla::tools::Series series = vorla::tools::GenerateSeries(options);
    const auto t1 = std::chrono::steady_clock::now();
    vorla::obslog::Error error;
    auto db = vorla::obslog::Database::Open(path_, error);
    if (!db || !db->Import(series.Observations, error)) {
      std::fprintf(stderr, "cannot fill %s: %s\n", path_.c_str(), error.Message.c_str());
      std::exit(2);
    }
    const auto t2 = std::chrono::steady_clock::now();
    std::size_t features = 0;
    for (const auto& o : series.Observations) features += o.Features.size();
    first_ = series.Observations.front().Date;
    last_ = series.Observations.back().Date;
    std::fprintf(stderr,
                 "log: %zu observations, %zu features, %s to %s; generated in %.2f s, stored "
                 "in one transaction in %.2f s; file %.1f MB\n",
                 series.Observations.size(), features, first_.c_str(), last_.c_str(),
                 std::chrono::duration<double>(t1 - t0).count(),
                 std::chrono::duration<double>(t2 - t1).count(),
                 static_cast<double>(std::filesystem::file_size(path_)) / 1e6);
  }
  ~LifetimeLog() { std::filesystem::remove_all(dir_); }
  const std::string& Path() const { return path_; }
  std::string File(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
  std::string path_, first_, last_;
};

LifetimeLog& Log() {
  static LifetimeLog log;
  return log;
}

void BM_ListMonthQuery(benchmark::State& state) {
  vorla::obslog::Error error;
  auto db = vorla::obslog::Database::Open(Log().Path(), error);
  std::vector<vorla::obslog::ObservationRecord> list;
  for (auto _ : state) {
    db->List("2014-06-01", "2014-06-31", list, error);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["rows"] = static_cast<double>(list.size());
}
BENCHMARK(BM_ListMonthQuery)->Unit(benchmark::kMillisecond);

// `vorla-calc log list --from --to` without the process: open, query, CSV.
void BM_ListMonthCommand(benchmark::State& state) {
  const std::vector<std::string> args = {"list",       "--from", "2014-06-01", "--to",
                                         "2014-06-30", "--db",   Log().Path()};
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::istringstream in;
    std::ostringstream out, err;
    vorla::cli::RunLog(args, in, out, err);
    bytes = out.str().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListMonthCommand)->Unit(benchmark::kMillisecond);

void Butterfly(benchmark::State& state, const char* file) {
  vorla::obslog::Error error;
  auto db = vorla::obslog::Database::Open(Log().Path(), error);
  std::vector<vorla::obslog::GroupPosition> positions;
  for (auto _ : state) {
    db->GroupPositions("", "", std::nullopt, positions, error);
    const vorla::obslog::Plot plot = vorla::obslog::ButterflyPlot(positions);
    std::string message;
    if (!vorla::drawing::WriteLogPlot(plot, Log().File(file), message)) {
      state.SkipWithError(message.c_str());
    }
  }
  state.counters["groups"] = static_cast<double>(positions.size());
}

void BM_ButterflyAllPng(benchmark::State& state) { Butterfly(state, "butterfly.png"); }
BENCHMARK(BM_ButterflyAllPng)->Unit(benchmark::kMillisecond);
void BM_ButterflyAllSvg(benchmark::State& state) { Butterfly(state, "butterfly.svg"); }
BENCHMARK(BM_ButterflyAllSvg)->Unit(benchmark::kMillisecond);

void BM_GroupPositionsAll(benchmark::State& state) {
  vorla::obslog::Error error;
  auto db = vorla::obslog::Database::Open(Log().Path(), error);
  std::vector<vorla::obslog::GroupPosition> positions;
  for (auto _ : state) {
    db->GroupPositions("", "", std::nullopt, positions, error);
    benchmark::DoNotOptimize(positions.data());
  }
}
BENCHMARK(BM_GroupPositionsAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
