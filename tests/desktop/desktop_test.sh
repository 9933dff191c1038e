#!/usr/bin/env bash
# Steps of the desktop tests, run by CTest against a staged install (see CMakeLists.txt):
#   stage BUILD STAGE                 install into STAGE/usr, as a package would, and build the
#                                     staged MIME database
#   query-loaders STAGE LOADER_DIR QUERY_LOADERS
#                                     gdk-pixbuf-query-loaders registers our staged modules into
#                                     STAGE/loaders.cache
#   thumbnail STAGE FILE DECODE CHECK OUT
#                                     the staged thumbnailer entry, run as a file manager runs it,
#                                     makes a thumbnail with FILE's colours
#   equal READER FILE DECODE OUT      READER gives FILE exactly as zorvane-decode does
#   beside-kde STAGE QT5_DIR SYSTEM_DIR READER PIC DECODE OUT
#                                     with KDE's PIC plug-in and ours in one folder, as on a KDE
#                                     desktop, the other vendor's PIC is written and read by
#                                     KDE's, and the X68000 PIC is read by ours
# Programs that are not ours get ZORVANE_TEST_PRELOAD (the sanitizer runtimes in a sanitizer
# build, whose modules need them). A missing input file skips the test (exit 77).
set -euo pipefail

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Their own leaks are not ours to report.
foreign() {
    LD_PRELOAD="${ZORVANE_TEST_PRELOAD:-}" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
}

need_file() {
    [ -f "$1" ] || { echo "skipped: $1 is absent"; exit 77; }
}

# Two fields of the record zorvane-decode --info prints for FILE: record DECODE FILE A B.
record() {
    "$1" --info "$2" | awk -F'\t' -v a="$3" -v b="$4" '$1 == a {x = $2} $1 == b {y = $2}
                                                       END {print x, y}'
}

step=$1
shift
case "$step" in
stage)
    build=$1 stage=$2
    rm -rf "$stage"
    DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
    update-mime-database "$stage/usr/share/mime"
    ;;
query-loaders)
    stage=$1 loader_dir=$2 query=$3
    modules=("$stage/usr/$loader_dir"/libpixbufloader-zorvane-*.so)
    [ "${#modules[@]}" -eq 5 ] || fail "expected 5 staged modules, found: ${modules[*]}"
    foreign "$query" "${modules[@]}" >"$stage/loaders.cache"
    for type in image/x-mag image/x-pi image/x-x68k-pic image/x-pic2 image/x-xld4; do
        grep -q "^\"$type\" " "$stage/loaders.cache" || fail "$type not registered"
    done
    for ext in mag pi pic p2 q4; do
        grep -q "^\"$ext\" \"\"" "$stage/loaders.cache" || fail "extension $ext not registered"
    done
    [ "$(grep -c "^\"$stage/usr/$loader_dir/" "$stage/loaders.cache")" -eq 5 ] ||
        fail "the cache does not name the staged modules"
    ;;
thumbnail)
    stage=$1 file=$2 decode=$3 check=$4 out=$5
    need_file "$file"
    entry="$stage/usr/share/thumbnailers/zorvane.thumbnailer"
    [ -f "$entry" ] || fail "no staged thumbnailer entry"
    types=$(sed -n 's/^MimeType=//p' "$entry")
    type=$(foreign gio info -a standard::content-type "$file" |
        sed -n 's/.*standard::content-type: //p')
    case ";$types" in
    *";$type;"*) ;;
    *) fail "$file is $type, which the thumbnailer entry does not list ($types)" ;;
    esac
    mkdir -p "$out"
    name=$(basename "$file")
    # The content alone gives the same type, for a picture whose name lost its extension.
    cp "$file" "$out/$name.unnamed"
    unnamed_type=$(foreign gio info -a standard::content-type "$out/$name.unnamed" |
        sed -n 's/.*standard::content-type: //p')
    [ "$unnamed_type" = "$type" ] || fail "without its extension $file is $unnamed_type, not $type"
    uri=$(python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).resolve().as_uri())' "$file")
    read -ra command <<<"$(sed -n 's/^Exec=//p' "$entry")"
    for i in "${!command[@]}"; do
        case "${command[$i]}" in
        %s) command[$i]=128 ;;
        %u) command[$i]=$uri ;;
        %o) command[$i]="$out/$name.thumbnail.png" ;;
        esac
    done
    rm -f "$out/$name.thumbnail.png"
    foreign "${command[@]}" || fail "the thumbnailer failed on $file"
    "$decode" "$file" "$out/$name.png"
    read -r width height <<<"$(record "$decode" "$file" width height)"
    "$check" thumbnail "$out/$name.thumbnail.png" "$out/$name.png" "$width" "$height"
    ;;
equal)
    reader=$1 file=$2 decode=$3 out=$4
    need_file "$file"
    mkdir -p "$out"
    name=$(basename "$file")
    "$decode" "$file" "$out/$name.png"
    read -r dx dy <<<"$(record "$decode" "$file" x_density y_density)"
    "$reader" equal "$file" "$out/$name.png" "$dx" "$dy"
    ;;
beside-kde)
    stage=$1 qt5_dir=$2 system_dir=$3 reader=$4 pic=$5 decode=$6 out=$7
    [ -f "$system_dir/kimg_pic.so" ] || { echo "skipped: KDE's PIC plug-in is absent"; exit 77; }
    folder="$out/beside-kde/imageformats"
    rm -rf "$folder"
    mkdir -p "$folder"
    ln -s "$system_dir/kimg_pic.so" "$stage/usr/$qt5_dir/zorvane-retro.so" "$folder/"
    export QT_PLUGIN_PATH="$out/beside-kde"
    "$reader" other-pic "$out"
    "$decode" "$pic" "$out/x68k.png"
    "$reader" equal "$pic" "$out/x68k.png" 1 1
    ;;
*)
    fail "unknown step $step"
    ;;
esac
