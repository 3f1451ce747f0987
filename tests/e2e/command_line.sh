#!/usr/bin/env bash
# The front-end's own command line: --help and --version print and end with 0, without a
# display; a bad argument prints what is wrong and ends with 2, leaving the preferences alone;
# `rovena FILE` lists the file's folder and starts the emulator on the file.
set -u
rovena=$(realpath "$1")
standin=$(realpath "$2")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export E2E_COMMON
E2E_COMMON="$(dirname "$(realpath "$0")")/lib/common.sh"
. "$E2E_COMMON"

mkdir -p "$work/emu" "$work/config/rovena" "$work/games/folder"
ln -s "$standin/mednafen" "$work/emu/mednafen"
printf 'rom' > "$work/games/Beta Quest.nes"
printf 'rom' > "$work/games/-Dash.nes"
mkfifo "$work/games/pipe.nes"
printf '[GUI]\nFolders=/elsewhere;\n' > "$work/config/rovena/rovena.ini"
before=$(sha256sum < "$work/config/rovena/rovena.ini")
run() { # args... : status, standard output and error into files
  (cd "$work/games" && env -u DISPLAY XDG_CONFIG_HOME="$work/config" PATH="$work/emu:$PATH" \
    "$rovena" "$@" > "$work/out.txt" 2> "$work/err.txt")
}

run --help; [ $? -eq 0 ] || fail "--help: status"
head -n 1 "$work/out.txt" | grep -q '^Использование: rovena ' || fail "--help: $(cat "$work/out.txt")"
run --version; [ $? -eq 0 ] || fail "--version: status"
[ "$(cat "$work/out.txt")" = "Rovena QEL 0.9" ] || fail "--version: $(cat "$work/out.txt")"

while IFS='|' read -r arg message; do
  run "$arg"; status=$?
  [ $status -eq 2 ] || fail "$arg: status $status"
  grep -q -- "$message" "$work/err.txt" || fail "$arg: $(cat "$work/err.txt")"
  [ ! -s "$work/out.txt" ] || fail "$arg: printed $(cat "$work/out.txt")"
done <<'CASES'
--bogus|^rovena: неизвестный параметр «--bogus»
-Dash.nes|после «--»
missing.nes|не найден
folder|папка, а не файл игры
pipe.nes|не обычный файл
CASES
[ "$(sha256sum < "$work/config/rovena/rovena.ini")" = "$before" ] || fail "the preferences changed"

cat > "$work/scenario.sh" <<'SCEN'
#!/usr/bin/env bash
set -u
. "$E2E_COMMON"
rovena=$1; work=$2
(cd "$work/games" && XDG_CONFIG_HOME="$work/config" PATH="$work/emu:$PATH" \
  "$rovena" -- "-Dash.nes" > "$work/out.txt" 2>&1) &
pid=$!
wait_for 100 test -s "$work/emu/standin-args.txt" || { echo "no emulator started"; kill $pid; exit 1; }
kill -TERM $pid; wait $pid; exit 0
SCEN
chmod +x "$work/scenario.sh"
under_xvfb "$work/scenario.sh" "$rovena" "$work" || fail "scenario"
last=$(tail -n 1 "$work/emu/standin-args.txt")
[ "$last" = "$work/games/-Dash.nes" ] || fail "the emulator got $last"
echo "command line: passed"
