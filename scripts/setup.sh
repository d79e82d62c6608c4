#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Needs root (apt-get) only when something is missing.
set -euo pipefail
packages=(g++ cmake make ninja-build pkg-config qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libgl-dev libgtest-dev libcfitsio-dev libexif-dev libpng-dev zlib1g-dev ccache libopenjp2-7-dev libopenjp2-tools libexpat1-dev
          fonts-wine fonts-dejavu-core xvfb xauth nlohmann-json3-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
          dbus at-spi2-core python3-pyatspi xdotool locales
          poppler-utils librsvg2-bin libsqlite3-dev nettle-dev libqrencode-dev libzbar-dev)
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

# The locales the tests run the window in (a comma for the decimal point,
# other date formats); generated once when missing.
wanted=(de_DE.UTF-8 fr_FR.UTF-8 en_US.UTF-8 en_GB.UTF-8 ja_JP.UTF-8)
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
generate=()
for l in "${wanted[@]}"; do
  key=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$key" <<<"$have" || generate+=("$l")
done
if ((${#generate[@]})); then
  echo "Generating locales: ${generate[*]}"
  for l in "${generate[@]}"; do
    grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" >> /etc/locale.gen
  done
  locale-gen >/dev/null
fi
