#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of vorla-calc detect: the generator's example
# photograph (spots made on the sphere for 2014-03-29 10:30 UT), detected,
# with its overlay.
# Run from the project's folder after building vorla-calc and the generator:
#   cmake --build build -j2 --target vorla-calc vorla_gen_solar_images
#   bash docs/detection/make_pictures.sh
set -euo pipefail
build=${BUILD:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/gen_solar_images/vorla_gen_solar_images" --out "$work" --detection-example
(cd "$work" && "$OLDPWD/$build/src/cli/vorla-calc" detect detection_example.jpg \
   --date 2014-03-29 --time 10:30:00 --overlay overlay.png > detect.csv)
cp "$work/overlay.png" docs/detection/detect_overlay.png
cat "$work/detect.csv"

# The picture of what detection does not count: the generator's dust kind
# (three dust rings among groups of spots), detected with its overlay.
"$build/tools/gen_solar_images/vorla_gen_solar_images" --out "$work/dust" --kinds dust --per-kind 3
(cd "$work/dust" && "$OLDPWD/$build/src/cli/vorla-calc" detect dust_002.png \
   --date 2014-03-29 --time 10:30:00 --overlay overlay.png --summary)
cp "$work/dust/overlay.png" docs/detection/detect_artefacts.png
