#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Needs root (apt-get) only when something is missing.
set -euo pipefail
packages=(g++ cmake make pkg-config qt6-base-dev libgl-dev libgtest-dev libcfitsio-dev
          fonts-wine fonts-dejavu-core xvfb xauth nlohmann-json3-dev libbenchmark-dev clang libclang-rt-14-dev
          dbus at-spi2-core python3-pyatspi xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
