# Sourced: run_briefly PROGRAM FOLDER WORK [NAME=VALUE...] starts the program under Xvfb in FOLDER,
# with a private configuration and the loader's account of what it loads in WORK/ld.*, lets it
# show its first page for a few seconds and ends it. Fails when the program ended by itself.
run_briefly() {
  local program=$1 folder=$2 work=$3 status=0
  shift 3
  mkdir -p "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  (cd "$folder" && env -u LD_LIBRARY_PATH LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
    QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" "$@" \
    timeout -s TERM 8 xvfb-run -a -s "-screen 0 800x600x24" "$program" >"$work/log" 2>&1) ||
    status=$?
  # timeout's 124: the program was still running when it was ended, as it should be.
  if [ "$status" -ne 124 ]; then
    echo "FAIL: the program ended by itself ($status)"
    cat "$work/log"
    return 1
  fi
}
