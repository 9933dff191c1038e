#!/usr/bin/env bash
# Makes the Debian package from the build folder's install rules, as the `package` target does
# (CPack, here into a scratch folder), checks its control fields and contents, unpacks it
# anywhere and decodes one picture of every format with the unpacked zorvane-decode.
# Usage: debian_package.sh BUILD_FOLDER EXAMPLES_FOLDER
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1")
examples=$(realpath "$2")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/zorvane_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not exactly one package: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zorvane ] || fail "package name $(field Package)"
[ "$(field Section)" = graphics ] || fail "section $(field Section)"
[ -n "$(field Description | sed -n 2p)" ] || fail "no long description"
# One package name a line, without versions.
field Depends | tr ',|' '\n\n' | sed -E 's/^ *([^ (]+).*/\1/' >"$work/depends"
for library in libc6 libqt6widgets6 libqt6gui6 libjpeg62-turbo libgif7 libtiff6 \
  libgdk-pixbuf-2.0-0 libqt5gui5; do
  grep -qx "$library" "$work/depends" || fail "Depends lacks $library: $(field Depends)"
done

dpkg-deb -c "$deb" >"$work/contents"
awk '$2 != "root/root" { print "FAIL: not owned by root: " $0; bad = 1 } END { exit bad }' \
  "$work/contents"
awk '{ print $6 }' "$work/contents" >"$work/paths"
outside=$(grep -Ev '^\./(usr/.*)?$' "$work/paths" || true)
[ -z "$outside" ] || fail "files outside ./usr: $outside"
for path in bin/zorvane bin/zorvane-decode lib/zorvane/libzmemhandle.so lib/zorvane/ifjpeg.spi \
  lib/zorvane/ifgif.spi lib/zorvane/iftiff.spi lib/zorvane/ifpic.spi lib/zorvane/ifpic2.spi \
  lib/zorvane/ifmag.spi lib/zorvane/ifxld4.spi lib/zorvane/ifpi.spi \
  share/man/man1/zorvane.1.gz share/man/man1/zorvane-decode.1.gz \
  share/applications/zorvane.desktop share/metainfo/org.zorvane.zorvane.metainfo.xml \
  share/mime/packages/zorvane.xml share/icons/hicolor/32x32/apps/zorvane.png; do
  grep -qx "./usr/$path" "$work/paths" || fail "the package lacks /usr/$path"
done

# The other programs' readers of our formats, wherever their frameworks keep them.
for module in gdk-pixbuf-2.0/2.10.0/loaders/libpixbufloader-zorvane-{mag,pi,pic,pic2,xld4}.so \
  qt5/plugins/imageformats/zorvane-retro.so qt6/plugins/imageformats/zorvane-retro.so; do
  grep -q "^\./usr/lib/.*/$module\$" "$work/paths" || fail "the package lacks $module"
done

dpkg-deb -x "$deb" "$work/unpacked"
"$here/check_runpath.sh" --origin-only "$work/unpacked/usr"
"$here/decode_examples.sh" "$work/unpacked/usr/bin/zorvane-decode" "$examples"
