#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes dialog.png in this folder: the window's File > Export Grid... dialog
# on a virtual display. Needs, besides the build: xvfb, imagemagick (import)
# and xdotool.
#   xvfb-run -a -s "-screen 0 1024x768x24" bash docs/sheets/take_dialog_screenshot.sh build/vorla
set -euo pipefail
program=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cd "$work"  # no settings files: the defaults

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 2
main=$(xdotool search --sync --name 'Heliographic Laitude and Longitude' | head -1)
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+f g
dialog=$(xdotool search --sync --name '^Overlay Grid$' | head -1)
sleep 1
import -window "$dialog" "$out/dialog.png"
xdotool key --window "$dialog" Escape
