#!/usr/bin/env bash
# Starts the given zorvane under Xvfb in the folder of example pictures, lets it show its first
# page (one picture of every format) and ends it. Every plug-in must have been loaded from the
# plug-in folder beside the program's own bin/ (found through its RUNPATH alone, without
# LD_LIBRARY_PATH), and the program must have stayed up until it was ended.
# Usage: program_loads_plugins.sh ZORVANE EXAMPLES_FOLDER
set -euo pipefail
program=$(realpath "$1")
examples=$(realpath "$2")
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
plugins=$(realpath -m "$(dirname "$program")/../lib/zorvane")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/run_briefly.sh"
run_briefly "$program" "$examples" "$work"

failed=0
for plugin in ifjpeg ifgif iftiff ifpic ifpic2 ifmag ifxld4 ifpi; do
  loaded=$(grep -h "calling init: .*/$plugin.spi\$" "$work"/ld.* | sed 's/.*calling init: //' | head -1)
  if [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$plugins/$plugin.spi" ]; then
    echo "ok: $plugin.spi from $plugins"
  else
    echo "FAIL: $plugin.spi was not loaded from $plugins"
    grep -h "$plugin.spi" "$work"/ld.* | head -3
    failed=1
  fi
done
exit "$failed"
