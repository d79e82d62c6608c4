#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Batch conversion benchmark: vorla-calc batch on 1,000,000 rows against the
# same conversions done by sunpy, both pinned to core 0, in one run.
#   bench/batch/run.sh [compare.py options, e.g. --rows 200000 --sunpy-rows 20000]
# Installs python3-sunpy when missing, builds vorla-calc (Release) in
# build-bench-batch, keeps the generated CSV in build-bench-batch/batch-data.
set -eu
cd "$(dirname "$0")/../.."

# Debian's python, which sees Debian's python3-* packages.
PYTHON=/usr/bin/python3
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

if ! "$PYTHON" -c 'import sunpy.coordinates, numpy' 2>/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y python3-sunpy python3-numpy ||
    { $SUDO apt-get update && $SUDO apt-get install -y python3-sunpy python3-numpy; }
fi
command -v taskset >/dev/null || $SUDO apt-get install -y util-linux

cmake -S . -B build-bench-batch -DCMAKE_BUILD_TYPE=Release \
  -DVORLA_BUILD_GUI=OFF -DVORLA_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-batch -j2 --target vorla-calc

# 1,000,000 rows for vorla-calc; sunpy converts under a thousand rows a
# second, so it gets the file's first 100,000 rows.
exec "$PYTHON" bench/batch/compare.py \
  --calc build-bench-batch/src/cli/vorla-calc \
  --work build-bench-batch/batch-data \
  --rows 1000000 --sunpy-rows 100000 "$@"
