#!/usr/bin/env bash
# A word that mixes Latin and Cyrillic letters (a Latin "c" in a Russian word) looks right and
# is wrong: screen readers misread it and searching for it fails. No text the program shows
# or its documents hold may have one. A backslash escape ("\nНайден") is no part of a word.
set -u
top=$1
export LC_ALL=C.UTF-8
pattern='(?<![\\A-Za-z])[A-Za-z]+[А-Яа-яЁё]|[А-Яа-яЁё][A-Za-z]'
paths=(src ui data tests tools bench README.md HACKING.md)
if git -C "$top" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  found=$(git -C "$top" grep -n -I -P "$pattern" -- "${paths[@]}")
else
  found=$(cd "$top" && grep -rnIP "$pattern" -- "${paths[@]}" 2>/dev/null)
fi
if [ -n "$found" ]; then
  echo "FAIL: words that mix Latin and Cyrillic letters:"
  echo "$found"
  exit 1
fi
