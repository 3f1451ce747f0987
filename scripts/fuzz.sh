#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each over its seeds and past failures for a bounded time, all at once:
# ROVENA_FUZZ_SECONDS (default 20) each. New inputs found go to build-fuzz/fuzz/corpus/, never
# into the tree; an input that fails a target is kept in build-fuzz/fuzz/artifacts/<target>/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ROVENA_FUZZ_SECONDS:-20}
build=$top/build-fuzz

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVENA_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

pids=()
names=()
for seeds in "$top"/fuzz/corpus/*/; do
  name=$(basename "$seeds")
  work=$build/fuzz/corpus/$name
  artifacts=$build/fuzz/artifacts/$name
  mkdir -p "$work" "$artifacts"
  dirs=("$work" "$seeds")
  [ -d "$top/fuzz/regressions/$name" ] && dirs+=("$top/fuzz/regressions/$name")
  UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/" "${dirs[@]}" \
    > "$build/fuzz/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -E '^Done [0-9]+ runs' "$build/fuzz/$name.log" | tail -1)"
  else
    failed=1
    echo "fuzz $name FAILED; its log follows. Mend the fault and keep the input from" \
         "$build/fuzz/artifacts/$name/ in fuzz/regressions/$name/."
    tail -n 60 "$build/fuzz/$name.log"
  fi
done
exit $failed
