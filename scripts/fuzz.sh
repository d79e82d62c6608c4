#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses (clang, AddressSanitizer + UBSan) and runs
# each for the given number of seconds (default 20), starting from the seed
# corpus in fuzz/corpus/ and the project's test fixtures. New inputs go to a
# temporary corpus; a finding stops the run with the crashing input saved in
# build-fuzz/findings/.
#   bash scripts/fuzz.sh [seconds] [harness ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
# Only the harnesses are built, with Ninja, at -O1 with line tables (a
# third faster to compile than -O2 -g; libFuzzer's own advice is -O1 or
# more), through ccache when it is installed. A build folder made by
# another generator (an older version of this script) is made again.
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -f build-fuzz/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build-fuzz/CMakeCache.txt; then
  rm -rf build-fuzz
fi
cmake -G Ninja -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "${launcher[@]}" \
  -DVORLA_FUZZ=ON -DVORLA_UNITY=ON -DVORLA_BUILD_GUI=OFF -DVORLA_BUILD_TESTS=OFF -DVORLA_BUILD_CLI=ON \
  > build-fuzz.log 2>&1 \
  || { cat build-fuzz.log; exit 1; }
cmake --build build-fuzz -j"$(nproc)" --target vorla_fuzzers >> build-fuzz.log 2>&1 || { tail -50 build-fuzz.log; exit 1; }
rm -f build-fuzz.log

harnesses=("$@")
if ((${#harnesses[@]} == 0)); then
  for f in build-fuzz/fuzz/fuzz_*; do harnesses+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

mkdir -p build-fuzz/findings

# One harness's run; its log, processor time and status go to build-fuzz/.
run_one() {
  local h=$1
  local seeds=()
  [ -d fuzz/corpus/"$h" ] && seeds+=(fuzz/corpus/"$h")
  case "$h" in
    year_file) seeds+=(tests/fixtures/year) ;;
    batch) seeds+=(tests/fixtures/cli) ;;
    srs) seeds+=(tests/fixtures/srs) ;;
  esac
  # Where size matters the inputs may be larger than libFuzzer's default
  # 4 KiB: a whole year file (26 KiB), and a sheet or a script with a year
  # file of its own.
  local options=()
  case "$h" in
    year_file | batch | session | log_import) options+=(-max_len=65536) ;;
    png | image_file) options+=(-max_len=16384) ;;
  esac
  [ -f fuzz/"$h".dict ] && options+=(-dict=fuzz/"$h".dict)
  local corpus
  corpus=$(mktemp -d)
  # The processor time of the run too: on a machine shared with other work
  # the executions per processor second say more than those per second.
  local TIMEFORMAT='%U %S'
  if { time ./build-fuzz/fuzz/fuzz_"$h" "${options[@]}" -max_total_time="$seconds" \
         -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix=build-fuzz/findings/"$h"- "$corpus" "${seeds[@]}" \
         > build-fuzz/fuzz_"$h".log 2>&1; } 2> build-fuzz/fuzz_"$h".cpu; then
    echo 0 > build-fuzz/fuzz_"$h".status
  else
    echo 1 > build-fuzz/fuzz_"$h".status
  fi
  rm -rf "$corpus"
}

# As many harnesses at once as there are processors; the reports follow in
# order.
jobs=$(nproc)
running=0
for h in "${harnesses[@]}"; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_one "$h" &
  running=$((running + 1))
done
wait

passed=0
failed=0
for h in "${harnesses[@]}"; do
  echo "== fuzz_$h for ${seconds}s"
  if [ "$(cat build-fuzz/fuzz_"$h".status 2>/dev/null)" = 0 ]; then
    grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb' \
      build-fuzz/fuzz_"$h".log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' build-fuzz/fuzz_"$h".log)
    awk -v execs="$execs" '{ cpu = $1 + $2; printf "processor seconds: %.1f, executions per processor second: %.0f\n", cpu, execs / cpu }' \
      build-fuzz/fuzz_"$h".cpu
    passed=$((passed + 1))
  else
    tail -40 build-fuzz/fuzz_"$h".log
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
