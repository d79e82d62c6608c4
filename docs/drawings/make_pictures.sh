#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's pictures of a drawing read back: a drawing generated on the
# program's own blank (2014-03-29 10:30 UT, 150 dpi, without paper texture
# and noise, so that the pictures stay small), and the overlay of
# vorla-calc detect --drawing on it.
# Run from the project's folder after building vorla-calc and the generator:
#   cmake --build build -j2 --target vorla-calc vorla_gen_drawings
#   bash docs/drawings/make_pictures.sh
set -euo pipefail
build=${BUILD:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$build/tools/gen_solar_images/vorla_gen_drawings" --out "$work" --count 1 --seed 3 \
  --groups 6 --dpi 150 --plain
(cd "$work" && "$OLDPWD/$build/src/cli/vorla-calc" detect drawing_000.jpg --drawing \
   --date 2014-03-29 --time 10:30:00 --overlay overlay.png > detect.csv)
cp "$work/drawing_000.jpg" docs/drawings/drawing.jpg
cp "$work/overlay.png" docs/drawings/drawing_overlay.png
cat "$work/truth.csv" "$work/detect.csv"
