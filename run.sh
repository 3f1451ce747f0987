#!/usr/bin/env bash
# Builds the front-end and starts it. "./run.sh demo" starts it on the bundled demo folder, with
# the stand-in emulator, the preferences, the history of plays and the identification cache kept
# inside demo-run/, so your own are never touched.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$top/build" -j"$(nproc)" --target rovena mednafen

if [ "${1:-}" != demo ]; then
  exec "$top/build/rovena"
fi

demo="$top/demo-run"
mkdir -p "$demo/emulator" "$demo/config"
# The emulator keeps its files in its own folder: give the demo a copy it can write beside.
cp -f "$top/build/standin/mednafen" "$top/build/standin/mednafen-09x.cfg.fixture" "$demo/emulator/"
prefs="$demo/config/rovena/rovena.ini"
if [ ! -f "$prefs" ]; then
  mkdir -p "$demo/config/rovena"
  chmod 700 "$demo/config/rovena"
  "$top/scripts/demo-prefs.sh" "$top/demo/games" "$demo/emulator/mednafen" > "$prefs"
  chmod 600 "$prefs"
fi
cd "$demo"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: starting under Xvfb (nothing will be visible)." >&2
  exec xvfb-run -a env XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" \
    XDG_CACHE_HOME="$demo/cache" PATH="$demo/emulator:$PATH" "$top/build/rovena"
fi
XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache" \
  PATH="$demo/emulator:$PATH" exec "$top/build/rovena"
