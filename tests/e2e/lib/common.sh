# What the end-to-end scripts share, sourced by each script and by the scenario it runs under
# Xvfb. (In a folder of its own: every tests/e2e/*.sh is a test.)

fail() { echo "FAIL: $*"; exit 1; }
# Tries the command every tenth of a second; fails when it has not succeeded in time.
wait_for() { # tenths command...
  local tries=$1; shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }
root_window_id() { xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }
# The front-end's main window, once it is visible.
main_window() { # pid
  local root_id w
  root_id=$(root_window_id)
  for _ in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --pid "$1" --name '^Rovena QEL$' 2>/dev/null); do
      [ "$w" -ne $((root_id)) ] && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Runs the scenario under its own X server. The server keeps running when its last client goes
# (-noreset): a program started again right after a killed one cannot open a display that is
# being reset.
under_xvfb() { # scenario args...
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
}
