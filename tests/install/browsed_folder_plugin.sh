#!/usr/bin/env bash
# Nothing is loaded from the folder being shown. The built program is copied with its plug-ins
# but without ifpic2.spi into a scratch tree and started in a folder of the example pictures
# beside a planted ifpic2.spi that leaves a mark when loaded. The program must show its page
# (a missing plug-in is only an error box) and the mark must not appear. To show the plant
# works, it must leave its mark when that folder is put on LD_LIBRARY_PATH on purpose.
# Usage: browsed_folder_plugin.sh ZORVANE PLUGIN_FOLDER PLANTED_SPI EXAMPLES_FOLDER
set -euo pipefail
program=$(realpath "$1")
plugins=$(realpath "$2")
planted=$(realpath "$3")
examples=$(realpath "$4")
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/run_briefly.sh"

mkdir -p "$work/tree/bin" "$work/tree/lib/zorvane" "$work/browsed"
cp "$program" "$work/tree/bin/"
cp "$plugins"/*.so "$plugins"/*.spi "$work/tree/lib/zorvane/"
rm "$work/tree/lib/zorvane/ifpic2.spi"
cp "$examples"/* "$work/browsed/"
cp "$planted" "$work/browsed/ifpic2.spi"
copy="$work/tree/bin/$(basename "$program")"

run_briefly "$copy" "$work/browsed" "$work/run" ZORVANE_PLANTED_MARK="$work/mark"
if [ -e "$work/mark" ]; then
  echo "FAIL: the ifpic2.spi lying in the browsed folder was loaded:"
  grep -h "ifpic2.spi" "$work"/run/ld.* | head -5
  exit 1
fi
grep -qh "file=ifpic2.spi" "$work"/run/ld.* || { echo "FAIL: the page never asked for ifpic2.spi"; exit 1; }
echo "ok: the planted plug-in was not loaded"

run_briefly "$copy" "$work/browsed" "$work/control" ZORVANE_PLANTED_MARK="$work/mark" \
  LD_LIBRARY_PATH="$work/browsed"
[ -e "$work/mark" ] || { echo "FAIL: the plant leaves no mark even when loaded on purpose"; exit 1; }
echo "ok: loaded on purpose, the plant leaves its mark"
