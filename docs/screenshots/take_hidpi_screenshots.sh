#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the main window at device pixel ratios 1 and 2 (QT_SCALE_FACTOR) on a
# virtual display, with the same spot typed in. Needs, besides the build:
# xvfb, imagemagick (import) and xdotool.
#   xvfb-run -a -s "-screen 0 1600x1000x24" bash docs/screenshots/take_hidpi_screenshots.sh build/vorla
set -euo pipefail
program=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)

for scale in 1 2; do
  work=$(mktemp -d)
  (cd "$work" && QT_SCALE_FACTOR=$scale exec "$program") &  # no settings file: the default start
  pid=$!
  trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
  main=$(xdotool search --sync --pid "$pid" --name 'Heliographic Laitude and Longitude' | head -1)
  sleep 1
  xdotool windowfocus --sync "$main"
  xdotool key Tab Tab ctrl+a   # from the date picker to the x box
  xdotool type 20
  xdotool key Tab ctrl+a
  xdotool type 31
  sleep 0.5
  echo "scale $scale: $(xdotool getwindowgeometry "$main" | grep Geometry)"
  import -window "$main" "$out/main_window_scale$scale.png"
  xdotool key --clearmodifiers alt+f x
  wait $pid
  trap - EXIT
  rm -rf "$work"
done
