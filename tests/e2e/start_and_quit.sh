#!/usr/bin/env bash
# The built program as a user meets it: it starts beside the stand-in emulator, shows its
# window, and Ctrl+Q ends it with status 0; without an emulator, the user closes the question
# and cancels the chooser and the program ends with status 1 and its message.
set -u
rovena=$(realpath "$1")
standin=$(realpath "$2")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export E2E_COMMON
E2E_COMMON="$(dirname "$(realpath "$0")")/lib/common.sh"
. "$E2E_COMMON"

cat > "$work/scenario.sh" <<'SCEN'
#!/usr/bin/env bash
set -u
. "$E2E_COMMON"
rovena=$1; standin=$2; work=$3
root_id=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
# The largest visible window of the process, the root window aside: its dialog or main window.
top_window() { # pid name-pattern
  for _ in $(seq 1 100); do
    best=""; best_area=1
    for w in $(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null); do
      [ "$w" -eq $((root_id)) ] && continue
      eval "$(xdotool getwindowgeometry --shell "$w")"
      area=$((WIDTH * HEIGHT))
      [ $area -gt $best_area ] && { best=$w; best_area=$area; }
    done
    [ -n "$best" ] && { echo "$best"; return 0; }
    sleep 0.1
  done
  return 1
}
press() { # window key
  xdotool windowfocus --sync "$1" && xdotool key "$2"
}
gone() { # pid window
  ! xdotool search --onlyvisible --pid "$1" --name '.*' 2>/dev/null | grep -qx "$2"
}

# 1. A normal start and Ctrl+Q.
mkdir -p "$work/ok/emu" "$work/ok/config"
ln -s "$standin/mednafen" "$work/ok/emu/mednafen"
(cd "$work/ok" && XDG_CONFIG_HOME="$work/ok/config" XDG_DATA_HOME="$work/ok/data" XDG_CACHE_HOME="$work/ok/cache" PATH="$work/ok/emu:$PATH" \
  "$rovena" > "$work/ok/out.txt" 2>&1) &
pid=$!
win=$(top_window "$pid" '^Rovena QEL$') || { echo "no main window: $(cat "$work/ok/out.txt")"; kill $pid; exit 1; }
press "$win" ctrl+q
wait_for 100 ended $pid || { echo "Ctrl+Q did not end the program"; kill $pid; exit 1; }
wait $pid; echo "ok-status=$?" >> "$work/result"

# 2. No emulator anywhere: close the question, cancel the chooser, close the error.
mkdir -p "$work/none/config"
(cd "$work/none" && XDG_CONFIG_HOME="$work/none/config" XDG_DATA_HOME="$work/none/data" XDG_CACHE_HOME="$work/none/cache" PATH=/usr/bin:/bin \
  "$rovena" > "$work/none/out.txt" 2>&1) &
pid=$!
for step in question chooser error; do
  win=$(top_window "$pid" '.*') || { echo "no $step dialog"; kill $pid; exit 1; }
  press "$win" Escape
  wait_for 50 gone $pid "$win" || { echo "Escape left the $step dialog open"; kill $pid; exit 1; }
done
wait_for 100 ended $pid || { echo "the program did not end after its error"; kill $pid; exit 1; }
wait $pid; echo "none-status=$?" >> "$work/result"
SCEN
chmod +x "$work/scenario.sh"

# A window manager is not needed: xdotool focuses the windows itself.
under_xvfb "$work/scenario.sh" "$rovena" "$standin" "$work" \
  || fail "scenario did not finish"

grep -qx "ok-status=0" "$work/result" || fail "normal run: $(cat "$work/result")"
grep -qx "Выходим из Rovena..." "$work/ok/out.txt" || fail "no quit line: $(cat "$work/ok/out.txt")"
[ -f "$work/ok/emu/mednafen-09x.cfg" ] || fail "the emulator's first run left no configuration"
grep -qx "none-status=1" "$work/result" || fail "no-emulator run: $(cat "$work/result")"
[ "$(cat "$work/none/out.txt")" = 'Ошибка: "mednafen" не найден.
Установите эмулятор командой: sudo apt-get install --no-install-recommends mednafen' ] \
  || fail "no-emulator output: $(cat "$work/none/out.txt")"
echo "start and quit: 2 passed, 0 failed"
