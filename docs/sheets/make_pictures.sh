#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the pictures in this folder: a drawing blank and an overlay grid for
# one instant, north up east right and flipped and mirrored, as SVG files
# from vorla-calc grid, turned into PNG by rsvg-convert (librsvg2-bin).
#   bash docs/sheets/make_pictures.sh build/src/cli/vorla-calc
set -euo pipefail
calc=$(realpath "$1")
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
when=(2003-09-07 06:30:00)
common=(--disk 150mm --page a4 --observer "A. Observer" --instrument "80 mm refractor")
for orientation in north-up-east-right north-down-east-left; do
  flags=()
  [[ $orientation == north-down-east-left ]] && flags=(--flip --mirror)
  "$calc" grid "${when[@]}" "${common[@]}" "${flags[@]}" --blank --equator \
    --output "blank-$orientation.svg"
  "$calc" grid "${when[@]}" "${common[@]}" "${flags[@]}" --carrington \
    --output "overlay-$orientation.svg"
done
for svg in *.svg; do
  # 60 dots per inch: an A4 page of 496 x 701 pixels.
  rsvg-convert --dpi-x 60 --dpi-y 60 --background-color white "$svg" -o "$out/${svg%.svg}.png"
done
