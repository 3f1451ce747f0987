#!/usr/bin/env bash
# A merge left unresolved shows in the documents a newcomer reads first: no source file may
# hold a line that git writes around a conflict.
set -u
top=$1
pattern='^(<{7}|>{7})( |$)|^={7}$'
if git -C "$top" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  found=$(git -C "$top" grep -n -I -E "$pattern" -- . ':!tests/tree/*')
else
  # An unpacked source archive: every file but the build folders.
  found=$(cd "$top" && grep -rnIE --exclude-dir='build*' --exclude-dir=tree "$pattern" .)
fi
if [ -n "$found" ]; then
  echo "FAIL: unresolved merge conflict markers:"
  echo "$found"
  exit 1
fi
