#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Disk-finding accuracy: vorla-calc fit on synthetic solar images of known
# centre and radius (tools/gen_solar_images), errors by kind of image.
#   bench/disk_accuracy/run.sh [accuracy.py options, e.g. --seed 2 --per-kind 30]
# Builds both programs (Release) in build-bench-disk and keeps the images
# and every image's errors (errors.csv) in build-bench-disk/disk-accuracy.
# Exit status 0 when the goal is met over all images, 1 when not.
set -eu
cd "$(dirname "$0")/../.."

cmake -S . -B build-bench-disk -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-disk -j2 --target vorla_gen_solar_images vorla-calc

exec python3 bench/disk_accuracy/accuracy.py \
  --calc build-bench-disk/src/cli/vorla-calc \
  --gen build-bench-disk/tools/gen_solar_images/vorla_gen_solar_images \
  --work build-bench-disk/disk-accuracy "$@"
