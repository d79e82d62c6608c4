#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's pictures and monthly report of the observation log: a
# generated series of 3000 observations over a solar cycle
# (tools/log_series), its three plots as PNG from vorla-calc log plot, and
# the report of one month.
#   bash docs/log/make_pictures.sh build/src/cli/vorla-calc build/tools/log_series/vorla_gen_log_series
set -euo pipefail
calc=$(realpath "$1")
generate=$(realpath "$2")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/series.sqlite"
noaa=$("$generate" "$log" --start 2008-12-01 --count 3000 --seed 7 | sed -n 's/.*NOAA \([0-9]*\) seen.*/\1/p')
"$calc" log plot wolf --db "$log" --output "$out/wolf.png"
"$calc" log plot butterfly --db "$log" --output "$out/butterfly.png"
"$calc" log plot track "$noaa" --db "$log" --output "$out/track.png"
"$calc" log report 2014-02 --format text --db "$log" > "$out/report-2014-02.txt"
"$calc" log report 2014-02 --format aavso --db "$log" > "$out/report-2014-02-aavso.txt"
echo "track of NOAA $noaa"
