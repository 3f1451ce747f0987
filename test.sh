#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVENA_WERROR=ON > /dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"
"$top/scripts/package-check.sh" "$top/build"

if [ "${ROVENA_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DROVENA_SANITIZE=ON > /dev/null
  cmake --build "$top/build-sanitize" -j"$jobs"
  # GTK keeps its allocations for the life of the process: leaks are not looked for.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$top/build-sanitize" --output-on-failure -j"$jobs"
fi
