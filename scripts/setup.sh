#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, when it is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libgtk2.0-dev libsdl2-dev libglib2.0-dev-bin
          libgtest-dev googletest xvfb xauth xdotool x11-utils locales procps
          zlib1g-dev libzip-dev dpkg-dev file xz-utils desktop-file-utils appstream man-db lintian
          # setxkbmap and its layouts, for the tests under a Russian keyboard layout.
          x11-xkb-utils xkb-data
          # The distribution's emulator, for the tests against the real one. Its package
          # recommends other programs: none of them is installed (see the apt-get line below).
          mednafen
          # crc32, the identification benchmark's baseline beside sha1sum.
          libarchive-zip-perl
          # The accessibility bus, GTK's bridge to it and a client, for the accessibility
          # benchmark (bench/a11y_bench).
          at-spi2-core libatk-adaptor python3-pyatspi dbus-daemon
          # clang and its libFuzzer, for the fuzz targets (scripts/fuzz.sh).
          clang libclang-rt-14-dev
          # The formatting check of the sources (tests/tree/clang_format.sh).
          clang-format)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
