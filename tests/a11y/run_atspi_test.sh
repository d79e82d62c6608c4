#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs atspi_labels.py on a virtual X display of its own with its own
# session bus, on which the accessibility bus starts when the program asks
# for it.
#   run_atspi_test.sh VORLA [VORLA_CALC]
# Exit status 77 (skipped) when a needed tool is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # Debian's, which has python3-pyatspi
for tool in Xvfb dbus-run-session "$python"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [[ ! -x /usr/libexec/at-spi-bus-launcher ]]; then
  echo "SKIP: at-spi2-core is not installed"; exit 77
fi
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

# Xvfb picks a free display number itself and writes it once it accepts
# connections, so tests on the same machine never share or race for one.
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
  [[ -s $tmp/display ]] && break
  kill -0 $xvfb 2>/dev/null || break
  sleep 0.1
done
if [[ ! -s $tmp/display ]]; then
  echo "Xvfb did not start:"; cat "$tmp/xvfb.log"; exit 1
fi
export DISPLAY=:$(head -1 "$tmp/display")
timeout -k 10 170 dbus-run-session -- "$python" "$here/atspi_labels.py" "$@"
