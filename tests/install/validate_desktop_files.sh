#!/usr/bin/env bash
# The desktop entry, the software-centre listing and the MIME file, checked by the tools the
# desktop itself uses to read them.
# Usage: validate_desktop_files.sh RESOURCES_FOLDER
set -euo pipefail
resources=$(realpath "$1")
for tool in desktop-file-validate appstreamcli update-mime-database; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
desktop-file-validate "$resources/zorvane.desktop"
grep -qx 'Exec=zorvane %f' "$resources/zorvane.desktop" ||
  { echo "FAIL: the desktop entry does not pass the file to open"; exit 1; }
appstreamcli validate --no-net --pedantic "$resources"/*.metainfo.xml

# The MIME file must build a database without complaint.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$resources/zorvane-mime.xml" "$work/mime/packages/zorvane.xml"
XDG_DATA_DIRS="$work" update-mime-database "$work/mime" 2>"$work/log"
if [ -s "$work/log" ]; then
  echo "FAIL: update-mime-database complains:"
  cat "$work/log"
  exit 1
fi
# Every type the MIME file describes is in the database, and the desktop entry and the
# software-centre listing offer the program for it.
for type in $(grep -o 'mime-type type="[^"]*"' "$resources/zorvane-mime.xml" | cut -d'"' -f2); do
  [ -f "$work/mime/$type.xml" ] || { echo "FAIL: $type is not in the database"; exit 1; }
  grep -q "^MimeType=.*$type;" "$resources/zorvane.desktop" ||
    { echo "FAIL: the desktop entry does not offer $type"; exit 1; }
  grep -q "<mediatype>$type</mediatype>" "$resources"/*.metainfo.xml ||
    { echo "FAIL: the metainfo does not list $type"; exit 1; }
done
echo "desktop entry, metainfo and MIME file are valid"
