#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the screenshots in this folder on a virtual display. Needs, besides
# the build: xvfb, imagemagick (import) and xdotool.
#   xvfb-run -a -s "-screen 0 800x500x24" bash docs/screenshots/take_screenshots.sh build/vorla
set -euo pipefail
program=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cd "$work"  # no settings file: the default start

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 2
main=$(xdotool search --sync --name 'Heliographic Laitude and Longitude' | head -1)
xdotool windowfocus --sync "$main"
import -window "$main" "$out/main_window.png"

# A spot near the limb, with the disk flipped and mirrored.
xdotool key --clearmodifiers alt+o f
sleep 0.3
xdotool key --clearmodifiers alt+o m
sleep 0.3
xdotool key Tab Tab ctrl+a
xdotool type 55
xdotool key Tab ctrl+a
xdotool type 48
sleep 0.5
import -window "$main" "$out/main_window_limb_flip_mirror.png"

xdotool key --clearmodifiers alt+h h
help=$(xdotool search --sync --name '^Help$' | head -1)
sleep 0.5
import -window "$help" "$out/help_window.png"
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$main"  # no window manager gives it back

xdotool key --clearmodifiers alt+h a
about=$(xdotool search --sync --name '^About Vorla Lat & Long$' | head -1)
sleep 0.5
import -window "$about" "$out/about_window.png"
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+f x
wait $pid
