#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The measuring window's pictures in this folder, on a virtual display, from
# the generated 4-megapixel photograph (tools/gen_solar_images --speed):
#   bash docs/screenshots/take_measure_screenshots.sh build
set -euo pipefail
build=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$build" --target vorla_gen_solar_images vorla_measure_pictures
"$build/tools/gen_solar_images/vorla_gen_solar_images" --out "$work" --speed
cd "$work"
xvfb-run -a -s "-screen 0 1400x900x24" "$build/tools/vorla_measure_pictures" "$work/speed_4mp.png" "$out"
