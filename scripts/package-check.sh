#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from a configured build folder,
# unpacked into a temporary root, its menu entry and AppStream data validated, and the
# installed program started there on the stand-in emulator and quit.
# Usage: scripts/package-check.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

rm -f "$build"/rovena_*_amd64.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$build"/rovena_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single rovena_<version>_amd64.deb in $build"
deb=${debs[0]}
[[ "$(dpkg-deb -f "$deb" Depends)" == *libgtk2.0-0* ]] || fail "Depends lacks GTK: $(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Recommends)" = mednafen ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/rovena.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.rovena.Rovena.metainfo.xml" \
  || fail "AppStream data"
for size in 48 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/rovena.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" \
    || fail "icon $size: $(file -b "$icon")"
done
man -l "$root/usr/share/man/man1/rovena.1.gz" 2>&1 > /dev/null | grep . && fail "manual page warnings"
man -l "$root/usr/share/man/man1/rovena.1.gz" 2>/dev/null | grep -q MEDNAFEN_HOME || fail "manual page"

# The licence travels with the package: the machine-readable copyright file names it and
# the changelog is compressed, as Debian wants them.
doc=$root/usr/share/doc/rovena
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" || fail "copyright file"
grep -qx 'License: GPL-2.0+' "$doc/copyright" || fail "copyright file names no licence"
gzip -t "$doc/changelog.gz" || fail "changelog"
grep -q '<project_license>GPL-2.0-or-later</project_license>' \
  "$root/usr/share/metainfo/org.rovena.Rovena.metainfo.xml" || fail "AppStream licence"
# lintian is the judge of a Debian package; errors fail, warnings and notes do not.
if command -v lintian > /dev/null; then
  status=0
  lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian.log" || true
  [ "$status" -eq 0 ] || fail "lintian reports errors"
else
  echo "lintian not installed: the package's Debian checks were skipped"
fi

bash "$top/tests/e2e/start_and_quit.sh" "$root/usr/bin/rovena" "$build/standin" \
  || fail "the installed program"
echo "package check: $(basename "$deb") passed"
