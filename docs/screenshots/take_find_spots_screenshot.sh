#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The measuring window after Find Spots (find_spots.png in this folder), its
# Spots panel (spots_panel.png) and Save to Log's dialog (save_to_log.png),
# on a virtual display, from the generator's detection example:
#   bash docs/screenshots/take_find_spots_screenshot.sh build
set -euo pipefail
build=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target vorla_gen_solar_images vorla_find_spots_picture
"$build/tools/gen_solar_images/vorla_gen_solar_images" --out "$work" --detection-example
cd "$work"
xvfb-run -a -s "-screen 0 1500x950x24" "$build/tools/vorla_find_spots_picture" \
  "$work/detection_example.jpg" "$work/find_spots.png" "$work/spots_panel.png" \
  "$work/save_to_log.png"
cp "$work/find_spots.png" "$work/spots_panel.png" "$work/save_to_log.png" "$out/"
