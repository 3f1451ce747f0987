#!/usr/bin/env bash
# Every C and C++ source of the tree is formatted as .clang-format says, so a diff shows only
# what changed, never a re-indentation.
set -u
top=$1
format=$(command -v clang-format-14 || command -v clang-format) || {
  echo "FAIL: clang-format is not installed (scripts/setup.sh installs it)"
  exit 1
}
cd "$top" || exit 1
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.c')
else
  mapfile -t files < <(find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' -o -name '*.c')
fi
bad=()
for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" > /dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "FAIL: not formatted with .clang-format (run: $format -i FILE):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "${#files[@]} files formatted"
