#!/usr/bin/env bash
# Builds the program and its plug-ins (no tools, tests, benchmarks or fuzz replays) and starts
# it: without arguments in the folder of example pictures, else with the arguments given (a
# folder or a picture to start at).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF \
  -DZORVANE_BENCH=OFF
cmake --build "$root/build-run" -j"${JOBS:-2}" --target zorvane_runtime
program=$root/build-run/bin/zorvane
if [ $# -eq 0 ]; then
  # Started there as well as told, so the browser shows the examples either way.
  cd "$root/examples"
  exec "$program" "$root/examples"
fi
exec "$program" "$@"
