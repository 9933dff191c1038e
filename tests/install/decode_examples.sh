#!/usr/bin/env bash
# Decodes the example pictures with the given zorvane-decode into PNGs, from a scratch working
# folder and without LD_LIBRARY_PATH, so that only the decoder's own RUNPATH can find the
# plug-ins. Fails unless every format the program reads has an example and each one decodes.
# Usage: decode_examples.sh ZORVANE_DECODE EXAMPLES_FOLDER
set -euo pipefail
decoder=$(realpath "$1")
examples=$(realpath "$2")
formats=(bmp ico wmf emf jpg gif tif pic p2 mag q4 pi)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for ext in "${formats[@]}"; do
  found=0
  for picture in "$examples"/*."$ext"; do
    [ -e "$picture" ] || continue
    found=1
    out="$work/$(basename "$picture").png"
    if ! (cd "$work" && env -u LD_LIBRARY_PATH "$decoder" "$picture" "$out" >"$work/log" 2>&1); then
      echo "FAIL: $picture does not decode:"
      cat "$work/log"
      failed=1
    elif [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
      echo "FAIL: $picture gave no PNG"
      failed=1
    else
      echo "ok: $(basename "$picture")"
    fi
  done
  [ "$found" -eq 1 ] || { echo "FAIL: no example of .$ext in $examples"; failed=1; }
done
exit "$failed"
