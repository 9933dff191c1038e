#!/usr/bin/env bash
# CI only (as root on a fresh Debian 12, with CI=true): makes the Debian package, installs it with
# apt-get, converts one picture of every format with the installed zorvane-decode, checks that
# Debian's triggers took in the MIME types and the desktop entry, then purges the package and
# expects no file of it left behind. Elsewhere it says why it does nothing: it changes the system.
# Usage: package_check.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
  echo "package check skipped: it installs into the system, so it runs only as root with CI=true"
  exit 0
fi
fail() {
  echo "FAIL: $*"
  exit 1
}

rm -f "$build"/zorvane_*.deb
cmake --build "$build" --target package >/dev/null
echo "package check: $(basename "$build"/zorvane_*.deb) built"
debs=("$build"/zorvane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not exactly one package: ${debs[*]}"
deb=$(realpath "${debs[0]}")
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600 "$@"; }
if dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q installed; then
  apt_get purge zorvane >/dev/null
fi

apt_get install --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L zorvane)
[ "$(command -v zorvane-decode)" = /usr/bin/zorvane-decode ] || fail "zorvane-decode is not on PATH"
bash tests/install/decode_examples.sh /usr/bin/zorvane-decode examples
bash tests/install/program_loads_plugins.sh /usr/bin/zorvane examples
if command -v update-mime-database >/dev/null; then
  [ -f /usr/share/mime/image/x-mag.xml ] || fail "the MIME database did not take in image/x-mag"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q 'zorvane.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not offer zorvane.desktop"
fi

apt_get purge zorvane >/dev/null
if dpkg-query -W -f='${Status}' zorvane 2>/dev/null | grep -q 'ok installed'; then
  fail "still installed"
fi
left=$(while IFS= read -r f; do
  if [ -e "$f" ] && [ ! -d "$f" ]; then echo "$f"; fi
done <<<"$files")
[ -z "$left" ] || fail "left behind after purge: $left"
[ ! -e /usr/lib/zorvane ] || fail "/usr/lib/zorvane left behind"
if command -v update-mime-database >/dev/null; then
  [ ! -e /usr/share/mime/image/x-mag.xml ] || fail "image/x-mag is still in the MIME database"
fi
echo "package check: installed, converted every format, purged without a trace"
