#!/usr/bin/env bash
# A user's session seen from outside: the remembered games folder is listed at start, Enter on
# the game list starts the emulator on the first game, Ctrl+Q quits, and the preferences file
# is left behind readable by the user alone.
set -u
rovena=$(realpath "$1")
standin=$(realpath "$2")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export E2E_COMMON
E2E_COMMON="$(dirname "$(realpath "$0")")/lib/common.sh"
. "$E2E_COMMON"

mkdir -p "$work/emu" "$work/config/rovena" "$work/games/sub"
ln -s "$standin/mednafen" "$work/emu/mednafen"
printf 'rom' > "$work/games/Beta Quest.nes"
printf 'rom' > "$work/games/Alpha Run.sfc"
printf 'rom' > "$work/games/sub/Aardvark.gb"
cat > "$work/config/rovena/rovena.ini" <<INI
[GUI]
Folders=$work/games;
Last Folder=0
INI

cat > "$work/scenario.sh" <<'SCEN'
#!/usr/bin/env bash
set -u
. "$E2E_COMMON"
rovena=$1; work=$2
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" PATH="$work/emu:$PATH" "$rovena" > "$work/out.txt" 2>&1) &
pid=$!
win=$(main_window "$pid") || { echo "no main window: $(cat "$work/out.txt")"; kill $pid; exit 1; }
xdotool windowfocus --sync "$win"
xdotool key Return
wait_for 100 test -s "$work/emu/standin-args.txt" \
  || { echo "Enter started no emulator"; kill $pid; exit 1; }
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
wait_for 100 ended $pid || { echo "Ctrl+Q did not end the program"; kill $pid; exit 1; }
wait $pid; echo "status=$?" > "$work/result"
SCEN
chmod +x "$work/scenario.sh"
under_xvfb "$work/scenario.sh" "$rovena" "$work" || fail "scenario"

grep -qx "status=0" "$work/result" || fail "exit: $(cat "$work/result") $(cat "$work/out.txt")"
[ -s "$work/emu/standin-args.txt" ] || fail "the emulator was not started"
last=$(tail -n 1 "$work/emu/standin-args.txt")
# Normal scan: the sub-folder's game is not listed; the list is sorted by name.
[ "$last" = "$work/games/Alpha Run.sfc" ] || fail "started on '$last'"
grep -qx -- "-psx.dbg_level" "$work/emu/standin-args.txt" || fail "no debug level: $(cat "$work/emu/standin-args.txt")"
prefs="$work/config/rovena/rovena.ini"
[ "$(stat -c %a "$prefs")" = 600 ] || fail "mode $(stat -c %a "$prefs")"
[ "$(head -n 1 "$prefs")" = "# Version QEL 0.9" ] || fail "first line: $(head -n 1 "$prefs")"
grep -qx "Folders=$work/games;" "$prefs" || fail "folders not kept: $(cat "$prefs")"
grep -qx "Last Folder=0" "$prefs" || fail "active folder not kept"
grep -qx "Bin=$work/emu/mednafen" "$prefs" || fail "emulator path not kept"
echo "launch and remember: 1 passed, 0 failed"
