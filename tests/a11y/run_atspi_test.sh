#!/usr/bin/env bash
# Runs atspi_labels.py on a virtual X display with its own session bus, on
# which the accessibility bus starts when the program asks for it.
#   run_atspi_test.sh VORLA [VORLA_CALC]
# Exit status 77 (skipped) when a needed tool is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3  # Debian's, which has python3-pyatspi
for tool in xvfb-run xauth dbus-run-session "$python"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
if [[ ! -x /usr/libexec/at-spi-bus-launcher ]]; then
  echo "SKIP: at-spi2-core is not installed"; exit 77
fi
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
exec timeout -k 10 170 xvfb-run -a -s "-screen 0 1024x768x24" \
  dbus-run-session -- "$python" "$here/atspi_labels.py" "$@"
