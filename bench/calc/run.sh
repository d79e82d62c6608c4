#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# vorla-calc side by side: builds (Release) the calculator of commit 667f862
# (before the image work), of commit 724163a (the image work, before the
# calculator was split from the image program) and of this tree, then times
# the light commands and `fit` on a 24-megapixel 8-bit PNG, whole process,
# alternately in one run (bench/calc/measure.py).
#   bench/calc/run.sh [--runs N]
# Sources of the two commits come from `git archive` (no worktree is made);
# everything is built in build-bench-calc/.
set -eu
cd "$(dirname "$0")/../.."

PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
out=build-bench-calc
launcher=
command -v ccache >/dev/null && launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

for rev in 667f862 724163a; do
  if [ ! -x "$out/$rev/build/src/cli/vorla-calc" ]; then
    rm -rf "$out/$rev"
    mkdir -p "$out/$rev/src"
    git archive "$rev" | tar -x -C "$out/$rev/src"
    cmake -S "$out/$rev/src" -B "$out/$rev/build" -DCMAKE_BUILD_TYPE=Release \
      -DVORLA_BUILD_TESTS=OFF $launcher >/dev/null
    cmake --build "$out/$rev/build" -j2 --target vorla-calc
  fi
done
cmake -S . -B "$out/tree" -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_TESTS=OFF $launcher >/dev/null
cmake --build "$out/tree" -j2 --target vorla-calc vorla_gen_solar_images

# The 24-megapixel photograph (6000 x 4000, 8-bit grey) of the speed set.
[ -f "$out/speed/speed_24mp.png" ] ||
  "$out/tree/tools/gen_solar_images/vorla_gen_solar_images" --out "$out/speed" --speed >/dev/null

exec "$PYTHON" bench/calc/measure.py \
  --build "667f862=$out/667f862/build/src/cli/vorla-calc" \
  --build "724163a=$out/724163a/build/src/cli/vorla-calc" \
  --build "tree=$out/tree/src/cli/vorla-calc" \
  --command 'params 2010-06-01' \
  --command 'spot 2010-06-01 12:00:00 -20.5 31 --disk 5in' \
  --command 'table 2010' \
  --command 'fit {png24}' --png24 "$out/speed/speed_24mp.png" "$@"
