#!/usr/bin/env bash
# A session ended from outside loses nothing: a change (the window resized) reaches the
# preferences file about a second later while the program runs on, and SIGTERM, SIGHUP or
# SIGINT right after a change saves it and ends the program with status 0.
set -u
rovena=$(realpath "$1")
standin=$(realpath "$2")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export E2E_COMMON
E2E_COMMON="$(dirname "$(realpath "$0")")/lib/common.sh"
. "$E2E_COMMON"

mkdir -p "$work/emu" "$work/config/rovena"
ln -s "$standin/mednafen" "$work/emu/mednafen"

cat > "$work/scenario.sh" <<'SCEN'
#!/usr/bin/env bash
set -u
. "$E2E_COMMON"
rovena=$1; work=$2
prefs="$work/config/rovena/rovena.ini"
start() {
  (cd "$work" && XDG_CONFIG_HOME="$work/config" PATH="$work/emu:$PATH" exec "$rovena" \
     > "$work/out.txt" 2>&1) &
  pid=$!
  win=$(main_window "$pid") || { echo "no main window: $(cat "$work/out.txt")"; kill $pid; exit 1; }
}

# The background save, the program still running.
start
xdotool windowsize --sync "$win" 1101 701
wait_for 50 grep -qsx "Width=1101" "$prefs" || { echo "not saved while running"; kill $pid; exit 1; }
kill -0 $pid || { echo "the program ended"; exit 1; }
kill -KILL $pid; wait $pid 2>/dev/null

width=1110
for sig in TERM HUP INT; do
  start
  width=$((width + 1))
  xdotool windowsize --sync "$win" $width 720
  # The X server has the new size; give the program a moment to take it from its queue.
  sleep 0.5
  kill -$sig $pid
  wait_for 100 ended $pid || { echo "SIG$sig did not end the program"; kill -KILL $pid; exit 1; }
  wait $pid; status=$?
  [ $status -eq 0 ] || { echo "SIG$sig: status $status: $(cat "$work/out.txt")"; exit 1; }
  grep -qx "Width=$width" "$prefs" || { echo "SIG$sig: change lost: $(cat "$prefs")"; exit 1; }
  grep -q "Выходим из Rovena" "$work/out.txt" || { echo "SIG$sig: no quit line"; exit 1; }
  [ "$(stat -c %a "$prefs")" = 600 ] || { echo "mode $(stat -c %a "$prefs")"; exit 1; }
done
echo ok > "$work/result"
SCEN
chmod +x "$work/scenario.sh"
under_xvfb "$work/scenario.sh" "$rovena" "$work" || fail "scenario"
[ "$(cat "$work/result" 2>/dev/null)" = ok ] || fail "scenario did not finish"
echo "session end saves: 1 passed, 0 failed"
