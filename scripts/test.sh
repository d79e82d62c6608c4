#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, checks the sources' format, builds and runs every test: in the
# Release build a packager makes, then under AddressSanitizer +
# UndefinedBehaviorSanitizer, with warnings as errors in both; then a short
# run of every fuzzing harness.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# The sources in the repository's style, includes sorted (clang-format).
bash scripts/format.sh --check

# Every compilation through ccache (its cache in ~/.cache/ccache): a second
# run, or another checkout of the same sources, compiles only what changed.
# Its depend mode takes the headers from the compiler's dependency file
# instead of running the preprocessor a second time for each new file.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
configure=(-G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Ninja starts a target's compilations before the libraries it links are
# finished, which keeps both processors busy. A build folder made by
# another generator (an older test command) is made again.
for dir in build-release build-asan; do
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
done

# Warnings are errors in both builds (VORLA_WERROR; a packager's own build
# leaves them as warnings, and the compiled code is the same). Each test
# program runs as a few shares of its cases (VORLA_TEST_SHARDS), not as a
# process per case.
#
# The Release build as a packager makes it, compiled file by file (which
# also shows a file that misses an include): every program and every test.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORLA_WERROR=ON -DVORLA_TEST_SHARDS=4 \
  "${configure[@]}"
cmake --build build-release -j"$jobs"
(cd build-release && ctest --output-on-failure -j"$jobs")

# Every test again under AddressSanitizer + UndefinedBehaviorSanitizer,
# compiled as unity sources (VORLA_UNITY) in half the time.
# Line tables only (-g1): the sanitizers' reports still name file and line,
# and the test programs link faster.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVORLA_SANITIZE=ON -DVORLA_UNITY=ON \
  -DVORLA_WERROR=ON -DVORLA_TEST_SHARDS=4 -DVORLA_BUILD_PICTURE_TOOLS=OFF "${configure[@]}"
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs")

# A short run of every fuzzing harness (10 seconds each, from its corpus),
# so a regression shows here; scripts/fuzz.sh runs longer ones.
bash scripts/fuzz.sh 10
