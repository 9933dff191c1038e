#!/usr/bin/env bash
# A staged install as a packager makes it: `DESTDIR=STAGE cmake --install BUILD --prefix /usr`.
# Everything must land under STAGE/usr, the installed binaries may search for libraries only
# relative to themselves, and the staged zorvane-decode must decode one picture of every format.
# Usage: staged_install.sh BUILD_FOLDER EXAMPLES_FOLDER
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
examples=$(realpath "$2")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >"$stage/install.log"
outside=$(grep -E '^-- (Installing|Up-to-date)' "$stage/install.log" |
  sed -E 's/^-- [A-Za-z-]+: //' | grep -v "^$stage/root/usr/" || true)
[ -z "$outside" ] || { echo "FAIL: installed outside the prefix:"; echo "$outside"; exit 1; }
top=$(cd "$stage/root" && find . -mindepth 1 -maxdepth 1)
[ "$top" = ./usr ] || { echo "FAIL: the stage holds more than usr/: $top"; exit 1; }

for file in bin/zorvane bin/zorvane-decode lib/zorvane/libzmemhandle.so \
  lib/zorvane/ifjpeg.spi lib/zorvane/ifgif.spi lib/zorvane/iftiff.spi lib/zorvane/ifpic.spi \
  lib/zorvane/ifpic2.spi lib/zorvane/ifmag.spi lib/zorvane/ifxld4.spi lib/zorvane/ifpi.spi \
  share/applications/zorvane.desktop share/mime/packages/zorvane.xml \
  share/icons/hicolor/32x32/apps/zorvane.png share/metainfo/org.zorvane.zorvane.metainfo.xml \
  share/man/man1/zorvane.1.gz share/man/man1/zorvane-decode.1.gz; do
  [ -f "$stage/root/usr/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done

"$here/check_runpath.sh" --origin-only "$stage/root/usr"
"$here/decode_examples.sh" "$stage/root/usr/bin/zorvane-decode" "$examples"
# The staged program itself: it starts, shows the first page and loads every plug-in from the
# stage (skipped without Xvfb).
"$here/program_loads_plugins.sh" "$stage/root/usr/bin/zorvane" "$examples" || [ $? -eq 77 ]
