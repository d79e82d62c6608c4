#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package and tries it on this machine: a Release build
# with Debian's hardening flags, cpack, lintian (no errors allowed), install
# with apt-get, both programs from the PATH, purge, and a check that none of
# the package's files is left. Needs root; it installs system-wide, so it is
# not part of the tests.
#   bash packaging/check-package.sh [BUILD_DIR]     (default build-pkg)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-pkg}
package=vorla-latlong
step() { printf '\n== %s\n' "$*"; }

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
  echo "$package is installed already; remove it first (apt-get purge $package)" >&2
  exit 1
fi
# The tools of this check, besides what scripts/setup.sh installs.
tools=(lintian dpkg-dev desktop-file-utils xvfb xauth)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

step "Release build in $build with Debian's build flags"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORLA_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j2

step "cpack -G DEB"
rm -f "$build"/${package}_*.deb
(cd "$build" && cpack -G DEB)
deb=$(realpath "$build"/${package}_*.deb)
dpkg-deb --info "$deb"

step "lintian"
lintian --pedantic --fail-on error "$deb"
echo "lintian: no errors"

step "install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
files=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$files" "$work"' EXIT
dpkg -L "$package" | tee "$files"

step "smoke test"
launcher=/usr/share/applications/invalid.vorla.LatLong.desktop
test -f "$launcher"
desktop-file-validate "$launcher"
exec_line=$(sed -n 's/^Exec=//p' "$launcher")
[[ $(command -v "${exec_line%% *}") == /usr/bin/vorla ]]
[[ $(command -v vorla-calc) == /usr/bin/vorla-calc ]]
test -f /usr/share/icons/hicolor/scalable/apps/invalid.vorla.LatLong.svg
man -w vorla >/dev/null && man -w vorla-calc >/dev/null
vorla-calc --version
(cd "$work" && vorla-calc spot 2004-05-05 12:00:00 20 30 --disk 5in)
# The image commands run in the image program under libexec.
test -x /usr/libexec/vorla/vorla-calc-image
test -x /usr/libexec/vorla/vorla-calc-png
vorla-calc fit "$PWD/tests/fixtures/images/spots_jpeg75.jpg"
vorla-calc fit "$PWD/tests/fixtures/images/clean.png"
# The window program's tools module, loaded from ../lib/vorla beside bin/.
test -f /usr/lib/vorla/vorla_tools.so
# The window program runs until it is stopped (status 124 from timeout).
status=0
(cd "$work" && QT_QPA_PLATFORM=xcb timeout 5 xvfb-run -a vorla) || status=$?
if [[ $status -ne 124 ]]; then
  echo "vorla ended by itself with status $status" >&2
  exit 1
fi
echo "vorla ran for 5 s under xvfb-run"

step "purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "$package"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
  echo "$package is still known to dpkg" >&2
  exit 1
fi
left=0
while read -r path; do
  # Shared directories such as /usr/bin stay; the package's own go.
  if [[ -d $path ]]; then
    [[ $path == /usr/share/doc/$package ]] && [[ -e $path ]] && { echo "left: $path"; left=1; }
  elif [[ -e $path || -L $path ]]; then
    echo "left: $path"
    left=1
  fi
done <"$files"
[[ $left -eq 0 ]]
echo "nothing of $package is left"
