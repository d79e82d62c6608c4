#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up benchmark: the program's window against a bare Qt window of the
# same size, from spawn to the end of the first paint, and peak memory,
# alternately in one run, on the offscreen platform and under Xvfb.
#   bench/startup/run.sh [measure.py options, e.g. --runs 31 --platform xcb]
# Builds (Release) in build-bench-startup; installs Xvfb when missing.
set -eu
cd "$(dirname "$0")/../.."

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

missing=
for p in xvfb xauth libbenchmark-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  $SUDO apt-get install -y --no-install-recommends $missing ||
    { $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends $missing; }
fi

cmake -S . -B build-bench-startup -DCMAKE_BUILD_TYPE=Release -DVORLA_BENCH=ON >/dev/null
cmake --build build-bench-startup -j2 --target vorla_startup_probe bare_qt_window

exec "$PYTHON" bench/startup/measure.py \
  --probe build-bench-startup/bench/vorla_startup_probe \
  --bare build-bench-startup/bench/bare_qt_window "$@"
