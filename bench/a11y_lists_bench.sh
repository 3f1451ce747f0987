#!/usr/bin/env bash
# Runs a11y_lists_bench with an accessibility client connected: a private D-Bus session, the
# accessibility bus, and a client that listens to every object event and reads the tree of each
# window that appears, as a screen reader does.
#   bench/a11y_lists_bench.sh build/bench/a11y_lists_bench
set -u
bench=$(realpath "${1:-build/bench/a11y_lists_bench}")
here=$(dirname "$(realpath "$0")")
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
  sleep 0.5
  /usr/bin/python3 "$1/a11y_lists_client.py" & client=$!
  sleep 1.5
  "$2"; status=$?
  kill $client $launcher 2>/dev/null
  exit $status' a11y "$here" "$bench"
