#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test: in a normal build with warnings as
# errors, in the Release build a packager makes (the tests whose results
# optimisation can change), under AddressSanitizer + UndefinedBehaviorSanitizer,
# and a short run of every fuzzing harness.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Every compilation through ccache (its cache in ~/.cache/ccache): a second
# run, or another checkout of the same sources, compiles only what changed.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Warnings are errors in the project's own builds; a packager's build leaves
# them as warnings (VORLA_WERROR is off by default).
# The normal and the sanitizer build compile unity sources (VORLA_UNITY);
# the Release build compiles file by file, as a packager does.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLA_WERROR=ON -DVORLA_UNITY=ON "${launcher[@]}"
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The Release build as a packager makes it (warnings stay warnings): every
# program, and the tests whose results optimisation can change (the window's
# own tests ran above and run under the sanitizers below).
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVORLA_TEST_SET=numeric "${launcher[@]}"
cmake --build build-release -j"$jobs"
(cd build-release && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORLA_SANITIZE=ON -DVORLA_UNITY=ON "${launcher[@]}"
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs")

# A short run of every fuzzing harness, so a regression shows here.
bash scripts/fuzz.sh 20
