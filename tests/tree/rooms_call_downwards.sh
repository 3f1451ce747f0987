#!/usr/bin/env bash
# The rooms of src/ (shell, prefs, input, launch, library, settings, platform) depend on each
# other one way only, so a room can be read, tested and replaced on its own: no loop among
# their includes, and platform/ includes nothing of the others. Every room may include the
# application record and the GLib owners, which live in shell/.
set -u
top=$1
cd "$top/src" || exit 1
edges=$(grep -rHoE '^#include "[a-z_]+/[a-z_0-9]+\.h"' --include='*.cpp' --include='*.h' --include='*.c' */ |
    sed -E 's|^([a-z_]+)/[^:]*:#include "([a-z_]+)/([a-z_0-9]+\.h)"|\1 \2 \2/\3|' |
    awk '$1 != $2 && $3 != "shell/gui_state.h" && $3 != "shell/glib_ptr.h" {print $1, $2}' |
    sort -u)
status=0
up=$(echo "$edges" | awk '$1 == "platform"')
if [ -n "$up" ]; then
  echo "FAIL: platform/ includes other rooms:"
  echo "$up"
  status=1
fi
if ! loop=$(echo "$edges" | tsort 2>&1 > /dev/null); then
  echo "FAIL: the rooms' includes form a loop:"
  echo "$loop"
  status=1
fi
exit $status
