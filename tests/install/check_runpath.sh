#!/usr/bin/env bash
# Reads the dynamic section of every ELF file under the given folders and fails on a library
# search entry (RUNPATH or RPATH) that is empty or relative: the loader resolves those against
# the current folder, and the browser changes into every folder it shows, so a plug-in lying in
# a browsed folder would be loaded. With --origin-only (for installed trees) every entry must be
# relative to the binary itself ($ORIGIN), so that no build folder is named.
# Usage: check_runpath.sh [--origin-only] FOLDER...
set -euo pipefail
origin_only=""
if [ "${1:-}" = "--origin-only" ]; then
  origin_only=1
  shift
fi
command -v readelf >/dev/null || { echo "SKIP: readelf is not installed"; exit 77; }

checked=0
with_path=0
bad=0
check_entry() { # file entry
  case "$2" in
    '$ORIGIN'* | '${ORIGIN}'*) return 0 ;;
    /*) [ -z "$origin_only" ] && return 0 ;;
  esac
  echo "FAIL: $1: search entry '$2'"
  bad=$((bad + 1))
}
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' \n')" = '177ELF' ] || continue
  checked=$((checked + 1))
  while IFS= read -r line; do
    with_path=$((with_path + 1))
    entries=${line#*[}
    rest="${entries%]}:"
    while [ -n "$rest" ]; do
      check_entry "$file" "${rest%%:*}"
      rest=${rest#*:}
    done
  done < <(readelf -d "$file" | grep -E '\((RPATH|RUNPATH)\)' || true)
done < <(find "$@" -type f -print0)

echo "$checked ELF files, $with_path search paths read, $bad bad entries"
[ "$checked" -gt 0 ] && [ "$with_path" -gt 0 ] || { echo "FAIL: nothing to check in $*"; exit 1; }
[ "$bad" -eq 0 ]
