#!/usr/bin/env bash
# Writes the example pictures into FOLDER: the writer makes all but GIF and TIFF, which
# ImageMagick converts from the sixteen-colour BMPs the writer leaves for them.
# Usage: make_examples.sh WRITE_EXAMPLES_BINARY FOLDER
set -euo pipefail
writer=$1
folder=$2
mkdir -p "$folder"
QT_QPA_PLATFORM=offscreen "$writer" "$folder"
convert "$folder/gif.bmp" "$folder/gif.gif"
convert "$folder/tiff.bmp" -compress lzw "$folder/tiff.tif"
rm "$folder/gif.bmp" "$folder/tiff.bmp"
