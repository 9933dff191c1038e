#!/usr/bin/env bash
# Builds everything and runs every test, in timed stages:
#   deps             the Debian packages (scripts/deps.sh), with clang and its fuzzing runtime
#   build            the normal build
#   test             every test in it: unit and window tests offscreen, end-to-end tests under Xvfb,
#                    fuzz corpus replays
#   release-build    the build without tests and benchmarks, as scripts/run.sh and the README's
#                    package command configure it
#   package          in CI only: the Debian package of that build installed, used and purged
#                    (scripts/package_check.sh)
#   clang-build      everything (tests, benchmarks, libFuzzer targets) built with clang, every
#                    warning an error
#   sanitize-build   a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer
#   sanitize-test    the whole suite again in that build, but for the install tests (the sanitizer
#                    runtime's dlopen ignores the RUNPATH they check). Its programs carry their
#                    sanitizer options (stop at the first report, leak detection on, the system
#                    libraries' leaks suppressed by tests/sanitizer/lsan.supp); ASAN_OPTIONS,
#                    UBSAN_OPTIONS and LSAN_OPTIONS in the environment still override a key.
# A summary of the stage times ends the output, also when a stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-2}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

stage_lines=()
print_stage_summary() {
  [ ${#stage_lines[@]} -eq 0 ] && return
  echo
  echo "Stage times:"
  printf '  %s\n' "${stage_lines[@]}"
  printf '  %-16s %s\n' total "$(minutes_seconds "$SECONDS")"
}
trap print_stage_summary EXIT

minutes_seconds() {
  printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# stage NAME COMMAND...: runs the command in a shell that stops at its first failure, and records
# how long it took.
stage() {
  local name=$1 start=$SECONDS status
  shift
  echo "=== ${name}"
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  local line
  line=$(printf '%-16s %s' "$name" "$(minutes_seconds $((SECONDS - start)))")
  [ $status -eq 0 ] || line+="  FAILED (exit status ${status})"
  stage_lines+=("$line")
  echo "=== ${line}"
  return $status
}

normal_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
  cmake --build build -j"$jobs"
}

release_build() {
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF \
    "${launcher[@]}"
  cmake --build build-release -j"$jobs"
}

# Unoptimised: the warnings come from clang's front end, and the build is the quickest so.
clang_build() {
  CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DZORVANE_WERROR=ON \
    -DZORVANE_TESTS=ON -DZORVANE_BENCH=ON -DZORVANE_FUZZ=ON "${launcher[@]}"
  cmake --build build-clang -j"$jobs"
}

# Under the sanitizers: every target and every test (empty lists), less the install label.
sanitize_targets=()
sanitize_tests=''

sanitizer_build() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZORVANE_SANITIZE=ON \
    -DZORVANE_TESTS=ON -DZORVANE_BENCH=OFF "${launcher[@]}"
  local targets=()
  [ ${#sanitize_targets[@]} -eq 0 ] || targets=(--target "${sanitize_targets[@]}")
  cmake --build build-sanitize -j"$jobs" "${targets[@]}"
}

# run_tests BUILD_FOLDER TIMEOUT [CTEST_ARGUMENTS...]
run_tests() {
  local dir=$1 timeout=$2
  shift 2
  cd "$dir"
  # A test that fails is run once more before the stage fails: a virtual X server now and then
  # refuses the first connection of an end-to-end run. A fault fails both runs.
  ctest -j"$jobs" --output-on-failure --timeout "$timeout" --repeat until-pass:2 "$@"
}

stage deps bash scripts/deps.sh --fuzz
stage build normal_build
stage test run_tests build 300
stage release-build release_build
stage package bash scripts/package_check.sh build-release
stage clang-build clang_build
stage sanitize-build sanitizer_build
stage sanitize-test run_tests build-sanitize 900 -LE install ${sanitize_tests:+-R "$sanitize_tests"}
