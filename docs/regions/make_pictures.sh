#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's pictures of NOAA regions, in this folder: the overlay picture
# of vorla-calc measure --regions and the measuring window with NOAA
# Regions..., both on the generated photograph of the test fixtures with the
# hand-written summary tests/fixtures/srs/20140329SRS.txt:
#   bash docs/regions/make_pictures.sh build
set -euo pipefail
build=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$out/../.." && pwd)
image="$root/tests/fixtures/images/spots_jpeg75.jpg"
summary="$root/tests/fixtures/srs/20140329SRS.txt"
cmake --build "$build" --target vorla-calc vorla_regions_pictures
"$build/src/cli/vorla-calc" measure "$image" --date 2014-03-29 --time 10:30:00 \
  --at 152.5,92 --at 77,119.5 --at 171.5,170 --regions "$summary" \
  --overlay "$out/regions_overlay.png" > /dev/null
xvfb-run -a -s "-screen 0 1400x900x24" "$build/tools/vorla_regions_pictures" \
  "$image" "$summary" "$out/measure_regions.png"
